#pragma once
// The handle the rest of the program holds for one window. Handles outlive their native
// window: once it is destroyed, scripts for it are dropped.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/api/event_loop.hpp"
#include "platform/api/message_reply.hpp"
#include "platform/api/web_window.hpp"

namespace quillory {

class Window;
using WindowHandle = std::shared_ptr<Window>;
void run_page_script(platform::EventLoop& loop, const WindowHandle& window, std::string script);

class Window {
 public:
  Window(std::string label, std::shared_ptr<platform::WebWindow> native)
      : label_(std::move(label)), native_(std::move(native)) {}

  // Any thread. A handle on the same window whose scripts go to the document of one of its
  // page's subframes, named by the marker the backend stamped on that frame's messages. It
  // shares the window's life and script order; everything but the scripts' target is the
  // window's.
  static WindowHandle in_frame(const WindowHandle& window, std::string frame);

  // Any thread.
  const std::string& label() const { return label_; }
  bool alive() const { return root().alive_.load(std::memory_order_acquire); }
  // Any thread. The subframe that scripts go to; empty for the page's top document.
  const std::string& frame() const { return frame_; }

  // UI thread. Null once the window is destroyed.
  platform::WebWindow* native() const { return alive() ? root().native_.get() : nullptr; }
  // UI thread.
  void mark_destroyed() { root().alive_.store(false, std::memory_order_release); }

 private:
  template <class Step>
  friend void run_in_page_order(platform::EventLoop& loop, const WindowHandle& window, Step step);

  Window(const WindowHandle& top, std::string frame) : label_(top->label_), frame_(std::move(frame)), top_(top) {}
  const Window& root() const { return top_ ? *top_ : *this; }
  Window& root() { return top_ ? *top_ : *this; }

  std::string label_;
  std::string frame_;
  // The window's own handle, for a handle on one of its frames.
  WindowHandle top_;
  std::shared_ptr<platform::WebWindow> native_;
  std::atomic<bool> alive_{true};
  // Scripts posted to the UI thread and not yet run there.
  std::atomic<std::size_t> queued_scripts_{0};
};


// Any thread. Scripts for one window run in the order they were handed over: on the UI thread a
// script runs at once unless scripts posted earlier for the window are still queued, in which
// case it queues behind them; from any other thread it is posted. A script for a window that
// has gone is dropped, and the native window drops one that finds its page showing a document
// of another origin than the window's own.
void run_page_script(platform::EventLoop& loop, const WindowHandle& window, std::string script);

// Turns the text meant for a message's reply into the script that does the same job.
using ReplyScript = std::string (*)(std::string_view reply_text);

// Any thread. Settles a request that the window's page sent: `reply_text` goes back through `reply` when the backend
// gave one and it still reaches the document that asked, else `script_for(reply_text)` runs as run_page_script runs
// scripts (no `script_for`: the text is the script itself and the reply goes unused). Either way it takes its turn
// in the window's script order: after every script handed over before it.
void run_page_answer(platform::EventLoop& loop, const WindowHandle& window, platform::MessageReplyPtr reply,
                     std::string reply_text, ReplyScript script_for);

}  // namespace quillory
