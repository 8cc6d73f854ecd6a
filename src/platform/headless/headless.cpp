#include "platform/headless/headless.hpp"

namespace quillory::platform {

void HeadlessEventLoop::post(std::function<void()> task) {
  // Notified under the lock: a waiter that wakes may destroy the loop as soon as the lock is free.
  std::lock_guard lock(queue_mutex_);
  queue_.push_back(std::move(task));
  queue_ready_.notify_one();
}

std::size_t HeadlessEventLoop::run_pending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(queue_mutex_);
    batch.swap(queue_);
  }
  for (auto& task : batch) {
    task();
    ++tasks_run_;
  }
  return batch.size();
}

bool HeadlessEventLoop::run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    std::function<void()> task;
    {
      std::unique_lock lock(queue_mutex_);
      if (!queue_ready_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) return done();
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
    ++tasks_run_;
  }
  return true;
}

}  // namespace quillory::platform
