#pragma once
// How the window module opens a window that a page asked for; start-up hands the host's
// window lifecycle to the module as this interface.
#include <memory>

#include "base/error.hpp"
#include "core/config.hpp"
#include "core/window.hpp"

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

}  // namespace quillory
