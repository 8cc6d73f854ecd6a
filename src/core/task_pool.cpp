#include "core/task_pool.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

namespace quillory {
namespace {

// How long an idle worker keeps looking for work before it sleeps. Waking a sleeping thread
// costs tens of microseconds on a busy two-core machine, more than a small operation takes, so
// a task that comes within this time starts at once. The spinner yields the core at every turn,
// so the page's own processes lose nothing to it.
constexpr auto kSpin = std::chrono::microseconds(100);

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
    queued_.store(queue_.size(), std::memory_order_release);
    // A spinner takes one task; any more need a sleeper.
    wake = queue_.size() > spinning_;
  }
  if (wake) queue_ready_.notify_one();
}

void TaskPool::spin_for_work() const {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::yield();
  }
}

void TaskPool::work() {
  while (true) {
    Task task;
    {
      std::unique_lock lock(queue_mutex_);
      if (queue_.empty() && !stopping_ && spinning_ == 0) {
        ++spinning_;
        lock.unlock();
        spin_for_work();
        lock.lock();
        --spinning_;
      }
      queue_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
      queued_.store(queue_.size(), std::memory_order_release);
    }
    run_guarded(task);
  }
}

}  // namespace quillory
