#pragma once
// A task's round trip to the UI thread: the task hands a job to the UI thread and waits for the
// answer the job gives, now or later (a dialog answers when it closes).
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <utility>

#include "platform/api/event_loop.hpp"

namespace quillory {

namespace detail {

// Settles once. Whoever lets go of it last without settling settles it with the fallback, so
// a job that never runs (the loop has ended) or drops its callback cannot leave a task waiting.
template <class T>
class UiAnswer {
 public:
  explicit UiAnswer(T unanswered) : unanswered_(std::move(unanswered)) {}
  ~UiAnswer() { settle(std::move(unanswered_)); }
  UiAnswer(const UiAnswer&) = delete;
  UiAnswer& operator=(const UiAnswer&) = delete;

  std::future<T> future() { return promise_.get_future(); }
  void settle(T value) {
    if (settled_.exchange(true)) return;
    promise_.set_value(std::move(value));
  }

 private:
  T unanswered_;
  std::promise<T> promise_;
  std::atomic<bool> settled_{false};
};

}  // namespace detail

template <class T>
using UiAnswerCallback = std::function<void(T)>;

// Any thread but the UI thread, which would wait on itself. Runs `job` on the UI thread with a
// callback for its answer and returns that answer; `unanswered` when the job never runs or
// drops the callback without calling it.
template <class T>
T wait_for_ui(platform::EventLoop& loop, T unanswered, std::function<void(UiAnswerCallback<T>)> job) {
  auto answer = std::make_shared<detail::UiAnswer<T>>(std::move(unanswered));
  auto future = answer->future();
  loop.post([job = std::move(job), answer = std::move(answer)]() mutable {
    // The job gets the only lasting reference, through its callback.
    auto held = std::move(answer);
    job([held](T value) { held->settle(std::move(value)); });
  });
  return future.get();
}

}  // namespace quillory
