/*
 * Starts programs with posix_spawn, never through a shell. `spawn_with_pipes` rejects empty or
 * NUL-containing text and makes three close-on-exec pipes, each end kept above descriptor 2. It
 * maps the pipes onto the child's standard streams, closes everything else in the child, gives the
 * child its own process group, and returns the host's ends, non-blocking, with an exit-watch
 * descriptor. `spawn_detached` starts a program with the host's environ and streams and lets a
 * background thread reap it. `child_environment` builds the "NAME=value" list that ChildLaunch
 * expects.
 */
#include "services/shell/process_spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <thread>

#include "services/paths/io_error.hpp"

// spawn_detached passes the host's own environment to the program it starts, through this
// variable.
extern char** environ;

namespace quillory::shell {
namespace {

// Owns one file-actions structure and destroys it on every return path; copying is deleted so two
// owners never destroy the same structure.
class FileActions {
 public:
  FileActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  // Signal mask and dispositions start from the defaults, whatever the host's threads use.
  explicit SpawnAttributes(short extra_flags) {
    ::posix_spawnattr_init(&attributes_);
    sigset_t set;
    // An empty mask: the child starts with no signals blocked, whatever the spawning thread
    // blocks.
    sigemptyset(&set);
    ::posix_spawnattr_setsigmask(&attributes_, &set);
    // The full set with SETSIGDEF resets every signal, including ones the host ignores, to its
    // default action in the child.
    sigfillset(&set);
    ::posix_spawnattr_setsigdefault(&attributes_, &set);
    ::posix_spawnattr_setflags(&attributes_,
                               static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extra_flags));
  }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// posix_spawn takes mutable C strings; these point into `items`, which must outlive them.
std::vector<char*> c_strings(std::vector<std::string>& items) {
  std::vector<char*> out;
  // One extra slot for the null pointer that terminates argv and envp.
  out.reserve(items.size() + 1);
  for (auto& item : items) out.push_back(item.data());
  out.push_back(nullptr);
  return out;
}

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// A pipe end numbered 0, 1 or 2 would be overwritten while the child's standard streams are
// put in place; such an end moves above them first.
Result<UniqueFd> above_standard_streams(UniqueFd fd) {
  // If the standard descriptors are closed in the host, pipe2 can hand out 0, 1 or 2.
  // F_DUPFD_CLOEXEC then picks the lowest free number from 3 up and keeps close-on-exec on the
  // copy.
  if (fd.get() > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) return io_error(errno);
  return UniqueFd(moved);
}

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Result<Pipe> make_pipe() {
  int ends[2];
  // O_CLOEXEC keeps these ends out of every other program the host starts; this child gets them
  // only through the dup2 actions, whose targets do not carry the flag.
  if (::pipe2(ends, O_CLOEXEC) != 0) return io_error(errno);
  UniqueFd read(ends[0]);
  UniqueFd write(ends[1]);
  auto moved_read = above_standard_streams(std::move(read));
  if (!moved_read) return std::move(moved_read).error();
  auto moved_write = above_standard_streams(std::move(write));
  if (!moved_write) return std::move(moved_write).error();
  return Pipe{std::move(moved_read).value(), std::move(moved_write).value()};
}

Result<Unit> set_non_blocking(const UniqueFd& fd) {
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) < 0) return io_error(errno);
  return Unit{};
}

// Unavailable kernels (before 5.3, or a filter that forbids the call) give an empty owner;
// the child's exit is then learnt from waiting once its output has ended.
UniqueFd open_exit_watch(pid_t pid) {
  // pidfd_open is called as a raw syscall; any failure leaves an owner holding -1.
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  return UniqueFd(fd < 0 ? -1 : static_cast<int>(fd));
}

void reap_in_background(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      // The wait is retried only when a signal interrupts it; any other error, such as the child
      // having been reaped already, ends the thread.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread the ended program stays a zombie until the host exits; nothing else
    // depends on it.
  }
}

}  // namespace

Result<SpawnedChild> spawn_with_pipes(const ChildLaunch& launch) {
  // C strings end at the first NUL, so such text would reach the child silently cut short; it is
  // refused with EINVAL instead.
  const bool bad_text = has_nul(launch.program) || (launch.cwd && has_nul(*launch.cwd)) ||
                        std::any_of(launch.args.begin(), launch.args.end(), has_nul) ||
                        std::any_of(launch.environment.begin(), launch.environment.end(), has_nul);
  if (bad_text || launch.program.empty()) return io_error(EINVAL);

  auto input = make_pipe();
  if (!input) return std::move(input).error();
  auto output = make_pipe();
  if (!output) return std::move(output).error();
  auto errors = make_pipe();
  if (!errors) return std::move(errors).error();

  // The actions run in the order added: the three dup2 calls fill 0 to 2, closefrom then spares
  // them, and chdir comes last, so a relative `cwd` is resolved against the host's working
  // directory.
  FileActions actions;
  ::posix_spawn_file_actions_adddup2(actions.get(), input->read.get(), STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), output->write.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), errors->write.get(), STDERR_FILENO);
  // Descriptors that other parts of the process opened without close-on-exec stay behind too.
  ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
  if (launch.cwd) ::posix_spawn_file_actions_addchdir_np(actions.get(), launch.cwd->c_str());
  // Its own process group lets the host end the child together with the processes it started.
  SpawnAttributes attributes(POSIX_SPAWN_SETPGROUP);
  ::posix_spawnattr_setpgroup(attributes.get(), 0);

  std::vector<std::string> argv_items;
  argv_items.reserve(launch.args.size() + 1);
  argv_items.push_back(launch.program);
  argv_items.insert(argv_items.end(), launch.args.begin(), launch.args.end());
  // A copy is made because c_strings needs mutable buffers, while `launch` is const.
  std::vector<std::string> env_items = launch.environment;
  auto argv = c_strings(argv_items);
  auto envp = c_strings(env_items);

  pid_t pid = -1;
  // A name without "/" is searched on the host's PATH by posix_spawnp; anything with a slash is
  // run as that exact path.
  const bool search = launch.program.find('/') == std::string::npos;
  const int failure = search ? ::posix_spawnp(&pid, launch.program.c_str(), actions.get(), attributes.get(),
                                              argv.data(), envp.data())
                             : ::posix_spawn(&pid, launch.program.c_str(), actions.get(), attributes.get(),
                                             argv.data(), envp.data());
  // posix_spawn returns the error number itself instead of setting errno.
  if (failure != 0) return io_error(failure);

  SpawnedChild child;
  child.pid = pid;
  child.input = std::move(input->write);
  child.output = std::move(output->read);
  child.errors = std::move(errors->read);
  child.exit_watch = open_exit_watch(pid);
  for (const UniqueFd* end : {&child.input, &child.output, &child.errors}) {
    auto done = set_non_blocking(*end);
    if (!done) {
      // Not reachable with valid pipe ends; the started child must not be left behind.
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      reap_in_background(pid);
      return std::move(done).error();
    }
  }
  return child;
}

Result<Unit> spawn_detached(const DetachedLaunch& launch) {
  // argv must hold at least argv[0]; an empty vector is refused like NUL-containing text.
  if (launch.argv.empty() || has_nul(launch.executable) || std::any_of(launch.argv.begin(), launch.argv.end(), has_nul)) {
    return io_error(EINVAL);
  }
  FileActions actions;
  ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
  // Without new_session the program stays in the host's session and process group.
  SpawnAttributes attributes(launch.new_session ? POSIX_SPAWN_SETSID : 0);
  std::vector<std::string> argv_items = launch.argv;
  auto argv = c_strings(argv_items);
  pid_t pid = -1;
  // There is no PATH search and no dup2 here, so `executable` must be a path and the program
  // shares the host's standard streams.
  const int failure = ::posix_spawn(&pid, launch.executable.c_str(), actions.get(), attributes.get(), argv.data(), environ);
  if (failure != 0) return io_error(failure);
  reap_in_background(pid);
  return Unit{};
}

// Inherited items whose names occur in `added` are dropped; then the added variables follow in
// their given order, keeping only the last of each name. For example, added [A=1, A=2] with
// inherited [A=0, B=x] gives [B=x, A=2]. An absent `added` gives an empty environment, and a null
// `inherited` is read as empty.
std::vector<std::string> child_environment(const std::optional<VariableList>& added, const char* const* inherited) {
  if (!added) return {};
  // An item without "=" takes the whole item as its name.
  auto name_of = [](std::string_view item) { return item.substr(0, item.find('=')); };
  auto is_added = [&](std::string_view name) {
    return std::any_of(added->begin(), added->end(), [&](const auto& variable) { return variable.first == name; });
  };
  std::vector<std::string> out;
  for (const char* const* item = inherited; item != nullptr && *item != nullptr; ++item) {
    if (!is_added(name_of(*item))) out.emplace_back(*item);
  }
  for (auto it = added->begin(); it != added->end(); ++it) {
    const bool overridden_later = std::any_of(std::next(it), added->end(),
                                              [&](const auto& later) { return later.first == it->first; });
    if (!overridden_later) out.push_back(it->first + "=" + it->second);
  }
  return out;
}

}  // namespace quillory::shell
