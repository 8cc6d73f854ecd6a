#include "core/allocator.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdlib>  // defines __GLIBC__ on glibc systems
#include <mutex>
#include <optional>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillory {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough to span the engine's own work between the answer of one transfer and the
// request of the next, so back-to-back transfers never give their memory back in between.
constexpr auto kQuietPeriod = std::chrono::seconds(2);

void release_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// One thread that waits for the large messages to stop and then trims the heap once.
class Trimmer {
 public:
  Trimmer() : thread_([this] { run(); }) { thread_.detach(); }

  void note() {
    {
      std::lock_guard lock(state_mutex_);
      last_large_ = Clock::now();
    }
    state_changed_.notify_one();
  }

 private:
  void run() {
    std::unique_lock lock(state_mutex_);
    while (true) {
      state_changed_.wait(lock, [this] { return last_large_.has_value(); });
      while (Clock::now() < *last_large_ + kQuietPeriod) {
        state_changed_.wait_until(lock, *last_large_ + kQuietPeriod);
      }
      last_large_.reset();
      lock.unlock();
      release_free_memory();
      lock.lock();
    }
  }

  std::mutex state_mutex_;
  std::condition_variable state_changed_;
  std::optional<Clock::time_point> last_large_;  // guarded by state_mutex_
  std::thread thread_;
};

}  // namespace

void tune_allocator_for_large_messages() {
#if defined(__GLIBC__)
  // Every block comes from the heap rather than from a mapping of its own, and up to
  // 256 MiB of free space at the top of the heap is kept rather than trimmed while transfers
  // go on; note_message_size gives it back once they stop.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // One arena for every thread. The free space at the top of another thread's arena is given
  // back only when that thread itself frees a block there, which an idle pool worker never
  // does; the main arena's top is given back by the trim. Small blocks still come from each
  // thread's own cache without a lock.
  mallopt(M_ARENA_MAX, 1);
#endif
}

void note_message_size(std::size_t bytes) {
  if (bytes < kLargeMessageBytes) return;
  // Never destroyed, like the task pool: the process may exit while it waits.
  static Trimmer& trimmer = *new Trimmer;
  trimmer.note();
}

}  // namespace quillory
