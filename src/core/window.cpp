#include "core/window.hpp"

namespace quillory {

void run_page_script(platform::EventLoop& loop, const WindowHandle& window, std::string script) {
  if (loop.on_ui_thread() && window->queued_scripts_.load(std::memory_order_acquire) == 0) {
    if (auto* native = window->native()) native->evaluate_script(script);
    return;
  }
  window->queued_scripts_.fetch_add(1, std::memory_order_acq_rel);
  loop.post([window, script = std::move(script)] {
    window->queued_scripts_.fetch_sub(1, std::memory_order_acq_rel);
    if (auto* native = window->native()) native->evaluate_script(script);
  });
}

}  // namespace quillory
