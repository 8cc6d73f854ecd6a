/*
 * Runs one child's I/O on a detached thread with a poll loop over the stdout and stderr pipes, an
 * eventfd that other threads write after queuing input or asking to close it, the input pipe while
 * writes wait for room, and an exit descriptor when one was given. Output is cut into lines,
 * checked as UTF-8 and handed to the sink, and input is written without blocking from a queue
 * guarded by its own mutex. Once both outputs are closed and the exit is known, the thread reaps
 * the child, leaves the registry and delivers Terminated or Error last. terminate and reap share a
 * second mutex, so a reaped pid is never signalled.
 */
#include "services/shell/child_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

#include "services/paths/io_error.hpp"
#include "services/shell/child_registry.hpp"
#include "services/shell/line_cutter.hpp"

namespace quillory::shell {
namespace {

// A child that closes its input makes writes fail with EPIPE; the signal that comes with
// that failure must not end the host. Blocked here, it stays pending on this thread only.
void block_broken_pipe_signal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// One output pipe with its unfinished line; the fd is reset once the stream ends, which drops it
// from polling.
struct Output {
  UniqueFd fd;
  LineCutter lines;
  ChildEventKind kind;
};

}  // namespace

Result<std::shared_ptr<ChildProcess>> ChildProcess::create(pid_t pid) {
  // Non-blocking, so neither the write in wake nor the drain read in run_io can stall; one read
  // resets the counter to zero.
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) return io_error(errno);
  return std::make_shared<ChildProcess>(pid, UniqueFd(wake));
}

void ChildProcess::terminate() {
  std::lock_guard lock(process_mutex_);
  if (reaped_) return;
  // Set before the signal so reap reports code 1 instead of SIGKILL; the negative pid reaches the
  // whole process group, the second call the child itself.
  killed_by_host_ = true;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
}

Result<Unit> ChildProcess::queue_input(std::string bytes) {
  {
    std::lock_guard lock(input_mutex_);
    if (input_error_) return io_error(*input_error_);
    // Empty input and input after a close request succeed without queuing anything.
    if (input_close_requested_ || bytes.empty()) return Unit{};
    input_queue_.push_back(std::move(bytes));
  }
  // Wakes the I/O thread outside the lock so it can write the new bytes.
  wake();
  return Unit{};
}

void ChildProcess::close_input() {
  {
    std::lock_guard lock(input_mutex_);
    input_close_requested_ = true;
    input_queue_.clear();
    input_offset_ = 0;
  }
  wake();
}

void ChildProcess::wake() const {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
}

ChildProcess::InputState ChildProcess::service_input(UniqueFd& input) {
  std::lock_guard lock(input_mutex_);
  // Resetting the fd closes the pipe, so the child sees the end of its input, and the state
  // reports the pipe closed.
  auto drop = [&] {
    input.reset();
    input_queue_.clear();
    input_offset_ = 0;
    return InputState{false, false};
  };
  if (input_close_requested_ || input_error_) return drop();
  // The pipe is non-blocking, so holding the lock here never waits on the child.
  while (!input_queue_.empty()) {
    const std::string& front = input_queue_.front();
    const ssize_t written = ::write(input.get(), front.data() + input_offset_, front.size() - input_offset_);
    if (written < 0) {
      if (errno == EINTR) continue;
      // The pipe is full: the caller polls for POLLOUT, and the offset keeps the place of a
      // partial write.
      if (errno == EAGAIN) return InputState{true, true};
      // Any other failure, such as EPIPE, is kept so later queue_input calls fail with it.
      input_error_ = errno;
      return drop();
    }
    // Example: a 10-byte string written 6 bytes at a time leaves offset 6, and the next write
    // sends the last 4 before it is popped.
    input_offset_ += static_cast<std::size_t>(written);
    if (input_offset_ == front.size()) {
      input_queue_.pop_front();
      input_offset_ = 0;
    }
  }
  return InputState{true, false};
}

Result<ExitStatus> ChildProcess::reap() {
  std::lock_guard lock(process_mutex_);
  int status = 0;
  pid_t done = -1;
  do {
    done = ::waitpid(pid_, &status, 0);
  } while (done < 0 && errno == EINTR);
  const int wait_error = errno;
  // Marked reaped even when waitpid fails, so terminate stops signalling a pid the system may
  // reuse.
  reaped_ = true;
  if (done < 0) return io_error(wait_error);
  if (WIFEXITED(status)) return ExitStatus{WEXITSTATUS(status), std::nullopt};
  if (WIFSIGNALED(status)) {
    if (killed_by_host_) return ExitStatus{1, std::nullopt};
    return ExitStatus{std::nullopt, WTERMSIG(status)};
  }
  // Neither exited nor signalled: both fields stay empty.
  return ExitStatus{};
}

void ChildProcess::run_io(SpawnedChild streams, const std::weak_ptr<ChildRegistry>& registry,
                          const ChildEventSink& sink) {
  block_broken_pipe_signal();
  auto deliver = [&](ChildEvent event) {
    if (!sink) return;
    try {
      sink(event);
    } catch (...) {
      // The page not getting one event must not stop the others.
    }
  };
  auto deliver_line = [&](ChildEventKind kind, std::string line) {
    if (auto problem = describe_invalid_utf8(line)) {
      deliver({ChildEventKind::Error, std::move(*problem)});
    } else {
      deliver({kind, std::move(line)});
    }
  };

  std::array<Output, 2> outputs{Output{std::move(streams.output), {}, ChildEventKind::Stdout},
                                Output{std::move(streams.errors), {}, ChildEventKind::Stderr}};
  std::vector<char> buffer(kOutputReadSize);
  auto read_output = [&](Output& out) {
    const ssize_t count = ::read(out.fd.get(), buffer.data(), buffer.size());
    if (count > 0) {
      for (auto& line : out.lines.feed({buffer.data(), static_cast<std::size_t>(count)})) {
        deliver_line(out.kind, std::move(line));
      }
      return;
    }
    // EAGAIN and EINTR leave the stream open; the next poll retries.
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // A failed read ends the stream like its end does, rather than failing again forever.
    if (count < 0) deliver({ChildEventKind::Error, os_error_text(errno)});
    // A last line without a newline is still delivered before the fd closes.
    if (auto last = out.lines.finish()) deliver_line(out.kind, std::move(*last));
    out.fd.reset();
  };

  std::optional<Result<ExitStatus>> ended;
  for (;;) {
    // Input is serviced every round before polling, so bytes queued since the last wake are
    // written first.
    const InputState input = streams.input ? service_input(streams.input) : InputState{false, false};
    const bool watching_exit = !ended && streams.exit_watch;
    // The loop ends once both outputs are closed and the exit is either reaped or not watched.
    if (!outputs[0].fd && !outputs[1].fd && !watching_exit) break;

    // At most five descriptors: two outputs, the wake eventfd, the input and the exit watch.
    std::array<pollfd, 5> fds{};
    nfds_t count = 0;
    auto watch = [&](int fd, short events) {
      fds[count] = pollfd{fd, events, 0};
      return static_cast<int>(count++);
    };
    std::array<int, 2> output_slots{-1, -1};
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      if (outputs[i].fd) output_slots[i] = watch(outputs[i].fd.get(), POLLIN);
    }
    const int wake_slot = watch(wake_.get(), POLLIN);
    if (input.pending) watch(streams.input.get(), POLLOUT);
    const int exit_slot = watching_exit ? watch(streams.exit_watch.get(), POLLIN) : -1;

    // No timeout: only a descriptor event, including the wake eventfd, ends the wait.
    if (::poll(fds.data(), count, -1) < 0) {
      if (errno == EINTR) continue;
      deliver({ChildEventKind::Error, os_error_text(errno)});
      break;
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      if (output_slots[i] >= 0 && fds[static_cast<std::size_t>(output_slots[i])].revents != 0) read_output(outputs[i]);
    }
    if (exit_slot >= 0 && fds[static_cast<std::size_t>(exit_slot)].revents != 0) ended = reap();
    // Draining the eventfd keeps the next poll from returning at once for the same wake.
    if (fds[static_cast<std::size_t>(wake_slot)].revents != 0) {
      std::uint64_t drained = 0;
      [[maybe_unused]] const auto got = ::read(wake_.get(), &drained, sizeof drained);
    }
  }
  if (!ended) {
    // Without an exit descriptor the exit is learnt here. WNOWAIT leaves the child unreaped,
    // so `terminate` never signals a pid that has been handed to another process.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    ended = reap();
  }

  // Marks the input closed, so any later queue_input succeeds without queuing bytes that would
  // never be written.
  close_input();
  streams.input.reset();
  // The weak pointer lets the thread outlive the registry; release removes only entries that still
  // point at this child.
  if (auto owner = registry.lock()) owner->release(*this);
  // Terminated comes after release, so a page reacting to it can no longer reach the pid.
  if (ended->ok()) {
    deliver({ChildEventKind::Terminated, ended->value()});
  } else {
    deliver({ChildEventKind::Error, ended->error().value()});
  }
}

Result<Unit> ChildProcess::start_io_thread(std::shared_ptr<ChildProcess> child, SpawnedChild streams,
                                           std::weak_ptr<ChildRegistry> registry, ChildEventSink sink) {
  try {
    // The thread holds its own shared_ptr, so the child lives until run_io returns even after the
    // registry drops it.
    std::thread([child, streams = std::move(streams), registry,
                 sink = std::move(sink)]() mutable { child->run_io(std::move(streams), registry, sink); })
        .detach();
    return Unit{};
  } catch (const std::system_error& failure) {
    // With no thread to reap it, the child is ended and reaped here; reap's result is not used.
    child->terminate();
    child->reap();
    if (auto owner = registry.lock()) owner->release(*child);
    return io_error(failure.code());
  }
}

}  // namespace quillory::shell
