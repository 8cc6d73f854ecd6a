// Every task spawned runs exactly once, however the spawns meet workers that are spinning,
// sleeping or busy.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/task_pool.hpp"

namespace quillory {
namespace {

// Counts finished tasks and lets a test wait for a number of them.
class Finished {
 public:
  void one() {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  void wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return count_ >= count; });
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t count_ = 0;
};

TEST(TaskPool, RunsEveryTaskOnceFromManyThreadsAtOnce) {
  constexpr std::size_t kThreads = 4;
  constexpr std::size_t kTasksEach = 2000;
  TaskPool pool(3);
  std::vector<std::atomic<int>> runs(kThreads * kTasksEach);
  Finished finished;
  std::vector<std::thread> spawners;
  for (std::size_t t = 0; t < kThreads; ++t) {
    spawners.emplace_back([&, t] {
      for (std::size_t i = 0; i < kTasksEach; ++i) {
        pool.spawn([&, slot = t * kTasksEach + i] {
          runs[slot].fetch_add(1);
          finished.one();
        });
      }
    });
  }
  for (auto& spawner : spawners) spawner.join();
  finished.wait_for(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "task " << i;
}

// One task at a time, each spawned when the one before has finished: each meets the pool with
// its workers idle, spinning or asleep.
TEST(TaskPool, TasksOneAfterAnotherAllRun) {
  TaskPool pool(2);
  Finished finished;
  for (std::size_t i = 1; i <= 500; ++i) {
    pool.spawn([&] { finished.one(); });
    finished.wait_for(i);
  }
  EXPECT_EQ(finished.count(), 500u);
}

// Tasks spawned while every worker is blocked start as soon as one is free, none of them lost.
TEST(TaskPool, TasksQueuedBehindBusyWorkersRun) {
  TaskPool pool(2);
  std::mutex gate_mutex;
  std::condition_variable gate_changed;
  bool open = false;
  Finished finished;
  for (int i = 0; i < 2; ++i) {
    pool.spawn([&] {
      std::unique_lock lock(gate_mutex);
      gate_changed.wait(lock, [&] { return open; });
      finished.one();
    });
  }
  for (int i = 0; i < 50; ++i) pool.spawn([&] { finished.one(); });
  {
    std::lock_guard lock(gate_mutex);
    open = true;
  }
  gate_changed.notify_all();
  finished.wait_for(52);
  EXPECT_EQ(finished.count(), 52u);
}

}  // namespace
}  // namespace quillory
