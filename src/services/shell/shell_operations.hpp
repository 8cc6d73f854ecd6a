#pragma once
// The typed operations of module "Shell" that run programs: execute, stdinWrite, killChild.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "services/shell/child_event.hpp"
#include "services/shell/child_registry.hpp"
#include "services/shell/command_scope.hpp"
#include "services/shell/process_spawn.hpp"
#include "services/shell/sidecar.hpp"

namespace quillory {
class PathEnvironment;
}

namespace quillory::shell {

struct ExecuteOptions {
  std::optional<std::string> cwd;  // absent: the host's own working directory
  // Absent: the child gets no environment variables at all. Present: the host's environment
  // with these put in.
  std::optional<VariableList> env;
  bool sidecar = false;
};

struct ExecuteRequest {
  std::string program;
  ArgumentValue args;
  ExecuteOptions options;
};

// What the operations use, built by the host and living as long as the process.
struct ShellDeps {
  const CommandScope& scope;
  const SidecarList& sidecars;
  const PathEnvironment& paths;
  std::shared_ptr<ChildRegistry> children;
};

// Any thread. Starts the program that the scope allows for the request and answers its pid;
// `on_event` then receives the child's events (see ChildEventSink) until "Terminated".
Result<std::uint32_t> execute(const ShellDeps& deps, const ExecuteRequest& request, ChildEventSink on_event);

// Any thread; never waits for the child. Queues `bytes` for the input of the child `pid`. An
// unknown pid is not an error. A write that failed earlier (the child closed its input) is
// reported by the calls after it.
Result<Unit> stdin_write(ChildRegistry& children, std::uint32_t pid, std::string bytes);

// Any thread. Makes `pid` unreachable, closes its input and ends it; its "Terminated" event
// (code 1) follows. An unknown pid is not an error.
Result<Unit> kill_child(ChildRegistry& children, std::uint32_t pid);

}  // namespace quillory::shell
