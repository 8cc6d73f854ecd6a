#pragma once
// The main thread's event loop as the core sees it. Backends live beside this file; nothing
// outside src/platform includes a toolkit header.
#include <functional>

namespace quillory::platform {

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Any thread. Runs `task` on the UI thread after every task posted before it. Tasks posted
  // after the loop has ended are dropped.
  virtual void post(std::function<void()> task) = 0;
  // Any thread.
  virtual bool on_ui_thread() const = 0;
};

}  // namespace quillory::platform
