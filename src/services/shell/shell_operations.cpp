#include "services/shell/shell_operations.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "services/paths/io_error.hpp"

extern char** environ;

namespace quillory::shell {
namespace {

Result<PreparedCommand> prepare_command(const ShellDeps& deps, const ExecuteRequest& request) {
  if (!request.options.sidecar) {
    auto prepared = deps.scope.prepare(request.program, request.args);
    // The scope's own reason is not told to the page in this mode.
    if (!prepared) return Error(ErrorKind::ProgramNotAllowed, request.program);
    return prepared;
  }
  const std::string* entry = find_sidecar(deps.sidecars, request.program);
  if (entry == nullptr) return Error(ErrorKind::SidecarNotAllowed, request.program);
  return deps.scope.prepare_sidecar(request.program, request.args, *entry, deps.paths);
}

bool valid_variable_names(const std::optional<VariableList>& env) {
  if (!env) return true;
  for (const auto& [name, value] : *env) {
    if (name.empty() || name.find('=') != std::string::npos) return false;
  }
  return true;
}

}  // namespace

Result<std::uint32_t> execute(const ShellDeps& deps, const ExecuteRequest& request, ChildEventSink on_event) {
  auto prepared = prepare_command(deps, request);
  if (!prepared) return std::move(prepared).error();
  // A name holding "=" would set another variable than the one the page named.
  if (!valid_variable_names(request.options.env)) return io_error(EINVAL);

  ChildLaunch launch{std::move(prepared->program), std::move(prepared->args), request.options.cwd,
                 child_environment(request.options.env, environ)};
  auto spawned = spawn_with_pipes(launch);
  if (!spawned) return std::move(spawned).error();
  const pid_t pid = spawned->pid;

  auto child = ChildProcess::create(pid);
  if (!child) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    // The I/O thread is what reaps; without a child record there is none, so reap here.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return std::move(child).error();
  }
  const bool admitted = deps.children->add(*child);
  if (!admitted) (*child)->terminate();
  // A refused child still gets its I/O thread, which reaps it; nobody hears its events.
  auto started = ChildProcess::start_io_thread(*child, std::move(spawned).value(), deps.children,
                                               admitted ? std::move(on_event) : ChildEventSink{});
  if (!started) return std::move(started).error();
  if (!admitted) return io_error(ECANCELED);
  return (*child)->pid();
}

Result<Unit> stdin_write(ChildRegistry& children, std::uint32_t pid, std::string bytes) {
  auto child = children.find(pid);
  if (!child) return Unit{};
  return child->queue_input(std::move(bytes));
}

Result<Unit> kill_child(ChildRegistry& children, std::uint32_t pid) {
  auto child = children.take(pid);
  if (!child) return Unit{};
  // Killed before its input closes: a child that ends at the end of its input (cat) would
  // otherwise race the signal and report a normal exit.
  child->terminate();
  child->close_input();
  return Unit{};
}

}  // namespace quillory::shell
