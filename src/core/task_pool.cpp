#include "core/task_pool.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace quillory {
namespace {

void run_guarded(TaskPool::Task& task) {
  try {
    task();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quillory: a task failed: %s\n", failure.what());
  } catch (...) {
    std::fprintf(stderr, "quillory: a task failed with an unknown exception\n");
  }
}

}  // namespace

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

void TaskPool::spawn(Task task) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(task));
  }
  queue_ready_.notify_one();
}

void TaskPool::work() {
  while (true) {
    Task task;
    {
      std::unique_lock lock(queue_mutex_);
      queue_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    run_guarded(task);
  }
}

}  // namespace quillory
