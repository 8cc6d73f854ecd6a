#pragma once
// How the window module opens a window that a page asked for. Start-up puts the platform's
// factory into the shared state; the module finds it there on each "createWebview".
#include <memory>

#include "bridge/error.hpp"
#include "host/config.hpp"
#include "host/shared_state.hpp"
#include "host/window.hpp"

namespace quillory {

class WindowFactory {
 public:
  virtual ~WindowFactory() = default;
  // Called from a task of the task pool, never on the UI thread. Prepares, creates (waiting for
  // the UI thread) and attaches one window from `config`, exactly as the start-up window is
  // made, and returns its handle once it is in the window registry; or the window layer's error
  // ("a window with label `<label>` already exists", "invalid window url: ...", "failed to
  // create window", ...). `caller` is the window whose page asked. The label has already
  // passed the label rule.
  virtual Result<WindowHandle> create_window(const WindowHandle& caller, const WindowConfig& config) = 0;
};

// Any thread. Stored under the interface type, whatever the factory's own type is.
inline void set_window_factory(SharedState& state, std::shared_ptr<WindowFactory> factory) {
  state.put<WindowFactory>(std::move(factory));
}
inline std::shared_ptr<WindowFactory> window_factory(const SharedState& state) { return state.get<WindowFactory>(); }

}  // namespace quillory
