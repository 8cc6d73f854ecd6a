#include "host/task_pool.hpp"

#include <algorithm>

namespace quillory {

TaskPool& TaskPool::shared() {
  // Operations may block on the UI thread or on the system (dialogs, reads), so the pool keeps
  // a few more workers than cores.
  static TaskPool* pool = new TaskPool(std::max(4u, std::thread::hardware_concurrency() * 2));
  return *pool;
}

TaskPool::TaskPool(unsigned workers) {
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(queue_mutex_);
    stopping_ = true;
  }
  queue_ready_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void TaskPool::enqueue(std::packaged_task<void()> task) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(task));
  }
  queue_ready_.notify_one();
}

void TaskPool::work() {
  while (true) {
    std::packaged_task<void()> task;
    {
      std::unique_lock lock(queue_mutex_);
      queue_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // A task that throws stores the exception in its (discarded) future; the worker goes on.
    task();
  }
}

}  // namespace quillory
