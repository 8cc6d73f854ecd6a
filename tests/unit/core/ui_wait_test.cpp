// A task's round trip to the UI thread, and tasks that wait on a person.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

#include "core/task_pool.hpp"
#include "core/ui_wait.hpp"
#include "platform/headless/headless.hpp"

namespace quillory::testing {
namespace {

TEST(WaitForUi, AnswerComesFromTheJobNowOrLater) {
  platform::HeadlessEventLoop loop;
  std::optional<UiAnswerCallback<int>> later;
  auto now = std::async(std::launch::async, [&] {
    return wait_for_ui<int>(loop, -1, [](UiAnswerCallback<int> answer) { answer(7); });
  });
  auto kept = std::async(std::launch::async, [&] {
    return wait_for_ui<int>(loop, -1, [&](UiAnswerCallback<int> answer) { later = std::move(answer); });
  });
  ASSERT_TRUE(loop.run_until([&] { return loop.tasks_run() == 2; }));
  EXPECT_EQ(now.get(), 7);
  ASSERT_TRUE(later.has_value());
  (*later)(8);
  (*later)(9);  // only the first answer counts
  EXPECT_EQ(kept.get(), 8);
}

TEST(WaitForUi, JobThatNeverAnswersGivesTheFallback) {
  platform::HeadlessEventLoop loop;
  auto dropped = std::async(std::launch::async, [&] {
    return wait_for_ui<int>(loop, -1, [](UiAnswerCallback<int>) {});
  });
  ASSERT_TRUE(loop.run_until([&] { return loop.tasks_run() == 1; }));
  EXPECT_EQ(dropped.get(), -1);
}

TEST(TaskPoolLongWait, WaitingTasksLeaveWorkersForTheOthers) {
  constexpr int kWaiting = 3;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> all_waiting;
  std::atomic<int> waiting{0};
  // Declared after what its tasks use, so its workers are joined before those go.
  TaskPool pool(1);
  for (int i = 0; i < kWaiting; ++i) {
    pool.spawn([&] {
      const TaskPool::LongWait wait;
      if (++waiting == kWaiting) all_waiting.set_value();
      released.wait();
    });
  }
  all_waiting.get_future().wait();
  std::promise<void> ran;
  pool.spawn([&] { ran.set_value(); });
  ran.get_future().wait();
  release.set_value();
}

TEST(TaskPoolLongWait, DoesNothingOutsideThePool) {
  const TaskPool::LongWait wait;
  SUCCEED();
}

}  // namespace
}  // namespace quillory::testing
