#pragma once
// The multi-threaded pool on which every module operation runs as its own task.
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace quillory {

class TaskPool {
 public:
  // Any thread. The process-wide pool, created on first use. It is never destroyed: tasks that
  // are still blocked when the process exits must not hold up the exit.
  static TaskPool& shared();

  explicit TaskPool(unsigned workers);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Any thread. `task` may own move-only state.
  template <class F>
  void spawn(F&& task) {
    enqueue(std::packaged_task<void()>(std::forward<F>(task)));
  }

 private:
  void enqueue(std::packaged_task<void()> task);
  void work();

  std::mutex queue_mutex_;
  std::condition_variable queue_ready_;
  std::deque<std::packaged_task<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace quillory
