#pragma once
// The work that runs once the event loop has ended and before the process exits (ending the
// shell module's child processes, for one). Kept in the shared state, so every module can add
// its step; the process module runs it before it exits or restarts the program.
#include <functional>
#include <mutex>
#include <vector>

namespace quillory {

class ExitProcessing {
 public:
  // Any thread. Steps run in the order they were added.
  void add_step(std::function<void()> step) {
    std::lock_guard lock(steps_mutex_);
    steps_.push_back(std::move(step));
  }
  // Any thread. Runs every step once; a second call finds nothing left to do.
  void run() {
    std::vector<std::function<void()>> steps;
    {
      std::lock_guard lock(steps_mutex_);
      steps.swap(steps_);
    }
    for (const auto& step : steps) step();
  }

 private:
  std::mutex steps_mutex_;
  std::vector<std::function<void()>> steps_;
};

}  // namespace quillory
