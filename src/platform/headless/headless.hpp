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
#include "platform/api/message_reply.hpp"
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

// What became of the replies of one test's messages. UI thread, like the replies themselves.
struct HeadlessReplyLog {
  std::vector<std::string> sent;  // the text of each reply sent, in order
  std::size_t released_unsent = 0;
  std::size_t released_off_ui_thread = 0;
  std::size_t sent_again = 0;  // sends after the first: each one a fault
  bool reaches_sender = true;  // false: the document that asked has gone
};

class HeadlessReply final : public MessageReply {
 public:
  explicit HeadlessReply(std::shared_ptr<HeadlessReplyLog> log)
      : log_(std::move(log)), ui_thread_(std::this_thread::get_id()) {}
  ~HeadlessReply() override {
    if (std::this_thread::get_id() != ui_thread_) ++log_->released_off_ui_thread;
    if (!sent_) ++log_->released_unsent;
  }
  HeadlessReply(const HeadlessReply&) = delete;
  HeadlessReply& operator=(const HeadlessReply&) = delete;

  bool reaches_sender() const override { return log_->reaches_sender; }
  void send(std::string text) override {
    if (sent_) ++log_->sent_again;
    sent_ = true;
    log_->sent.push_back(std::move(text));
  }

 private:
  std::shared_ptr<HeadlessReplyLog> log_;
  std::thread::id ui_thread_;
  bool sent_ = false;
};

}  // namespace quillory::platform
