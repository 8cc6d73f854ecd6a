#include "core/task_pool.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace quillory {
namespace {

// The pool whose worker the current thread is, if any.
thread_local TaskPool* current_pool = nullptr;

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

TaskPool::TaskPool(unsigned workers) : free_workers_wanted_(workers) {
  std::lock_guard lock(queue_mutex_);
  for (unsigned i = 0; i < workers; ++i) start_worker();
}

TaskPool::~TaskPool() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(queue_mutex_);
    stopping_ = true;
    workers.swap(workers_);
  }
  queue_ready_.notify_all();
  for (auto& worker : workers) worker.join();
}

void TaskPool::start_worker() {
  workers_.emplace_back([this] {
    current_pool = this;
    work();
  });
}

// Workers started for a wait stay once it is over, so the pool keeps as many as the most
// waits it has seen at once, on top of its own.
TaskPool::LongWait::LongWait() : pool_(current_pool) {
  if (pool_ == nullptr) return;
  std::lock_guard lock(pool_->queue_mutex_);
  ++pool_->long_waits_;
  if (!pool_->stopping_ && pool_->workers_.size() < pool_->free_workers_wanted_ + pool_->long_waits_) {
    pool_->start_worker();
  }
}

TaskPool::LongWait::~LongWait() {
  if (pool_ == nullptr) return;
  std::lock_guard lock(pool_->queue_mutex_);
  --pool_->long_waits_;
}

void TaskPool::spawn(Task task) {
  bool wake = false;
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(task));
    wake = claim_wake();
  }
  if (wake) queue_ready_.notify_one();
}

// One sleeping worker is woken at a time: a burst of tasks from the UI thread costs it one
// wake-up, and the worker that takes the first task wakes the next if more are waiting.
bool TaskPool::claim_wake() {
  if (sleeping_ == 0 || wake_pending_) return false;
  wake_pending_ = true;
  return true;
}

void TaskPool::work() {
  while (true) {
    Task task;
    bool wake = false;
    {
      std::unique_lock lock(queue_mutex_);
      // A woken worker may find its task taken by one that was awake already; either way the
      // wake it was sent is spent.
      while (!stopping_ && queue_.empty()) {
        ++sleeping_;
        queue_ready_.wait(lock);
        --sleeping_;
        wake_pending_ = false;
      }
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
      if (!queue_.empty()) wake = claim_wake();
    }
    if (wake) queue_ready_.notify_one();
    run_guarded(task);
  }
}

}  // namespace quillory
