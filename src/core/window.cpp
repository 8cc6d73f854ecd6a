#include "core/window.hpp"

namespace quillory {
namespace {

// UI thread.
void deliver(const Window& window, const std::string& script) {
  platform::WebWindow* native = window.native();
  if (native == nullptr) return;
  if (window.frame().empty()) {
    native->evaluate_script(script);
  } else {
    native->evaluate_script_in_frame(script, window.frame());
  }
}

}  // namespace

WindowHandle Window::in_frame(const WindowHandle& window, std::string frame) {
  const WindowHandle& top = window->top_ ? window->top_ : window;
  return WindowHandle(new Window(top, std::move(frame)));
}

void run_page_script(platform::EventLoop& loop, const WindowHandle& window, std::string script) {
  std::atomic<std::size_t>& queued = window->root().queued_scripts_;
  if (loop.on_ui_thread() && queued.load(std::memory_order_acquire) == 0) {
    deliver(*window, script);
    return;
  }
  queued.fetch_add(1, std::memory_order_acq_rel);
  loop.post([window, script = std::move(script)] {
    window->root().queued_scripts_.fetch_sub(1, std::memory_order_acq_rel);
    deliver(*window, script);
  });
}

}  // namespace quillory
