#pragma once
// What the host does with the native events of its windows: each becomes a window event for
// the pages that listen for it, and dropped paths widen the file and asset scopes first.
#include <string>
#include <vector>

#include "core/window.hpp"
#include "host/shared_state.hpp"
#include "platform/api/event_loop.hpp"
#include "platform/api/window_control.hpp"

namespace quillory {

class WindowEventHandler {
 public:
  // `state` must outlive the handler.
  WindowEventHandler(platform::EventLoop& loop, SharedState& state) : loop_(loop), state_(state) {}

  // UI thread, each of them.
  void resized(const WindowHandle& window, const platform::PhysicalSize& inner_size);
  void moved(const WindowHandle& window, const platform::PhysicalPosition& outer_position);
  void focus_changed(const WindowHandle& window, bool focused);
  void scale_changed(const WindowHandle& window, double scale_factor, const platform::PhysicalSize& inner_size);
  void theme_changed(const WindowHandle& window, Theme theme);
  void files_hovered(const WindowHandle& window, const std::vector<std::string>& paths);
  void files_dropped(const WindowHandle& window, const std::vector<std::string>& paths);
  void drop_cancelled(const WindowHandle& window);

 private:
  void send(const WindowHandle& window, std::string_view event, std::string_view payload_json);

  platform::EventLoop& loop_;
  SharedState& state_;
};

}  // namespace quillory
