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

// `step` runs on the UI thread, at once when nothing is queued for the window, else behind what
// is; it must be copyable, as posted tasks are.
template <class Step>
void run_in_page_order(platform::EventLoop& loop, const WindowHandle& window, Step step) {
  std::atomic<std::size_t>& queued = window->root().queued_scripts_;
  if (loop.on_ui_thread() && queued.load(std::memory_order_acquire) == 0) {
    step();
    return;
  }
  queued.fetch_add(1, std::memory_order_acq_rel);
  loop.post([window, step = std::move(step)]() mutable {
    window->root().queued_scripts_.fetch_sub(1, std::memory_order_acq_rel);
    step();
  });
}

void run_page_script(platform::EventLoop& loop, const WindowHandle& window, std::string script) {
  run_in_page_order(loop, window, [window = window.get(), script = std::move(script)] { deliver(*window, script); });
}

void run_page_answer(platform::EventLoop& loop, const WindowHandle& window, platform::MessageReplyPtr reply,
                     std::string reply_text, ReplyScript script_for) {
  // Posted tasks must be copyable; the reply has one owner all the same.
  std::shared_ptr<platform::MessageReply> shared_reply(std::move(reply));
  run_in_page_order(loop, window, [window = window.get(), reply = std::move(shared_reply),
                                   text = std::move(reply_text), script_for]() mutable {
    // A closed window's request goes unanswered; its reply, released here, says so.
    if (window->native() == nullptr) return;
    if (script_for == nullptr) {
      deliver(*window, text);
      return;
    }
    if (reply && reply->reaches_sender()) {
      reply->send(std::move(text));
      return;
    }
    deliver(*window, script_for(text));
  });
}

}  // namespace quillory
