#pragma once
// One running child as the registry, the page's requests and the child's I/O thread share it.
// The I/O thread alone reads the output pipes, writes and closes the input pipe and reaps
// the child; other threads only queue input, ask for the input to close, or end the child,
// and none of that ever waits for the child.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "services/shell/child_event.hpp"
#include "services/shell/process_spawn.hpp"
#include "base/unique_fd.hpp"

namespace quillory::shell {

class ChildRegistry;

class ChildProcess {
 public:
  // Takes the child's pid; fails only when no wake-up descriptor can be made.
  static Result<std::shared_ptr<ChildProcess>> create(pid_t pid);
  explicit ChildProcess(pid_t pid, UniqueFd wake) : pid_(pid), wake_(std::move(wake)) {}

  std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }

  // Any thread. Kills the child and the rest of its process group, unless it has already
  // been reaped (its pid may then belong to another process).
  void terminate();
  // Any thread; never blocks on the child. Queues bytes for its input. Fails with the
  // system's description when an earlier write failed (the child stopped reading for good).
  Result<Unit> queue_input(std::string bytes);
  // Any thread. Drops queued input; the I/O thread closes the pipe.
  void close_input();

  // Any thread. Runs the child's I/O on a thread of its own: reads both outputs into events
  // for `sink`, writes queued input, reaps the child, leaves `registry` and delivers
  // "Terminated" last. When no thread can be made, the child is ended and reaped here and the
  // system's description returned.
  static Result<Unit> start_io_thread(std::shared_ptr<ChildProcess> child, SpawnedChild streams,
                                      std::weak_ptr<ChildRegistry> registry, ChildEventSink sink);

 private:
  void run_io(SpawnedChild streams, const std::weak_ptr<ChildRegistry>& registry, const ChildEventSink& sink);
  struct InputState {
    bool open = true;     // the I/O thread still holds the pipe
    bool pending = false; // bytes wait for room in the pipe
  };
  // I/O thread: closes the pipe when asked and writes what fits without blocking.
  InputState service_input(UniqueFd& input);
  void wake() const;
  Result<ExitStatus> reap();

  const pid_t pid_;
  const UniqueFd wake_;  // an eventfd; other threads write it to wake the I/O thread

  std::mutex process_mutex_;  // guards the two flags below
  bool reaped_ = false;
  bool killed_by_host_ = false;

  std::mutex input_mutex_;  // guards the input queue and its state
  std::deque<std::string> input_queue_;
  std::size_t input_offset_ = 0;  // bytes of the queue's front already written
  bool input_close_requested_ = false;
  std::optional<int> input_error_;
};

}  // namespace quillory::shell
