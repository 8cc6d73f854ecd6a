#pragma once
// The multi-threaded pool on which every module operation runs as its own task.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/unique_function.hpp"

namespace quillory {

class TaskPool {
 public:
  using Task = UniqueFunction<void()>;

  // Any thread. The process-wide pool, created on first use. It is never destroyed: tasks that
  // are still blocked when the process exits must not hold up the exit.
  static TaskPool& shared();

  explicit TaskPool(unsigned workers);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Any thread. `task` may own move-only state. Whatever escapes a task is written to the
  // standard error stream and the worker goes on; a task that must answer someone catches its
  // own failures.
  void spawn(Task task);

  // Task pool worker. Marks the calling task as waiting on a person (an open dialog) rather
  // than on work: while it waits, the pool keeps as many workers free for the other tasks as
  // it had before, starting one more when needed. Does nothing on any other thread.
  class LongWait {
   public:
    LongWait();
    ~LongWait();
    LongWait(const LongWait&) = delete;
    LongWait& operator=(const LongWait&) = delete;

   private:
    TaskPool* pool_;
  };

 private:
  void work();
  void start_worker();
  bool claim_wake();  // with queue_mutex_ held

  std::mutex queue_mutex_;
  std::condition_variable queue_ready_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  // Guarded by queue_mutex_ too: workers come and go with the waits.
  std::vector<std::thread> workers_;
  unsigned free_workers_wanted_ = 0;
  unsigned long_waits_ = 0;
  unsigned sleeping_ = 0;      // workers waiting for a task
  bool wake_pending_ = false;  // one of them has been woken and has not taken its task yet
};

}  // namespace quillory
