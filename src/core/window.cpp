#include "core/window.hpp"

namespace quillory {

void run_page_script(platform::EventLoop& loop, const WindowHandle& window, std::string script) {
  if (loop.on_ui_thread()) {
    if (auto* native = window->native()) native->evaluate_script(script);
    return;
  }
  loop.post([window, script = std::move(script)] {
    if (auto* native = window->native()) native->evaluate_script(script);
  });
}

}  // namespace quillory
