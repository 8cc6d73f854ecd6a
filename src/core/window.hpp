#pragma once
// The handle the rest of the program holds for one window. Handles outlive their native
// window: once it is destroyed, scripts for it are dropped.
#include <atomic>
#include <memory>
#include <string>

#include "platform/api/event_loop.hpp"
#include "platform/api/web_window.hpp"

namespace quillory {

class Window;
using WindowHandle = std::shared_ptr<Window>;
void run_page_script(platform::EventLoop& loop, const WindowHandle& window, std::string script);

class Window {
 public:
  Window(std::string label, std::shared_ptr<platform::WebWindow> native)
      : label_(std::move(label)), native_(std::move(native)) {}

  // Any thread.
  const std::string& label() const { return label_; }
  bool alive() const { return alive_.load(std::memory_order_acquire); }

  // UI thread. Null once the window is destroyed.
  platform::WebWindow* native() const { return alive() ? native_.get() : nullptr; }
  // UI thread.
  void mark_destroyed() { alive_.store(false, std::memory_order_release); }

 private:
  friend void run_page_script(platform::EventLoop& loop, const WindowHandle& window, std::string script);

  std::string label_;
  std::shared_ptr<platform::WebWindow> native_;
  std::atomic<bool> alive_{true};
  // Scripts posted to the UI thread and not yet run there.
  std::atomic<std::size_t> queued_scripts_{0};
};


// Any thread. Scripts for one window run in the order they were handed over: on the UI thread a
// script runs at once unless scripts posted earlier for the window are still queued, in which
// case it queues behind them; from any other thread it is posted. A script for a window that
// has gone is dropped.
void run_page_script(platform::EventLoop& loop, const WindowHandle& window, std::string script);

}  // namespace quillory
