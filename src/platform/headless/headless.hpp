#pragma once
// A platform without a display, for tests and benchmarks: the thread that creates the loop is
// its UI thread, posted tasks run when that thread asks, and windows record their scripts.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/api/event_loop.hpp"
#include "platform/api/web_window.hpp"

namespace quillory::platform {

class HeadlessEventLoop final : public EventLoop {
 public:
  HeadlessEventLoop() : ui_thread_(std::this_thread::get_id()) {}

  void post(std::function<void()> task) override;
  bool on_ui_thread() const override { return std::this_thread::get_id() == ui_thread_; }

  // UI thread. Runs posted tasks as they arrive until `done()` holds or `timeout` passes;
  // returns `done()`.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // UI thread. Runs the tasks posted so far.
  std::size_t run_pending();
  // UI thread. How many posted tasks have run so far.
  std::size_t tasks_run() const { return tasks_run_; }

 private:
  std::thread::id ui_thread_;
  std::size_t tasks_run_ = 0;
  std::mutex queue_mutex_;
  std::condition_variable queue_ready_;
  std::deque<std::function<void()>> queue_;
};

class HeadlessWindow final : public WebWindow {
 public:
  void evaluate_script(const std::string& script) override { scripts.push_back(script); }
  void evaluate_script_in_frame(const std::string& script, std::string_view frame) override {
    frame_scripts.emplace_back(std::string(frame), script);
  }
  std::vector<std::string> scripts;
  // (frame, script) for each script sent to a subframe.
  std::vector<std::pair<std::string, std::string>> frame_scripts;
};

}  // namespace quillory::platform
