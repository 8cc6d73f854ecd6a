#pragma once
// Module "Shell" on the bridge: runs the programs the command scope names, with their events
// delivered to a page callback, feeds and ends them, and opens links with the system opener.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "bridge/module.hpp"
#include "platform/api/event_loop.hpp"
#include "services/shell/child_event.hpp"
#include "services/shell/shell_operations.hpp"

namespace quillory::shell {

struct Execute {
  ExecuteRequest request;
  std::uint64_t on_event_fn = 0;  // the page callback that receives every event of the child
};
struct StdinWrite {
  std::uint32_t pid = 0;
  std::string bytes;
};
struct KillChild {
  std::uint32_t pid = 0;
};
struct Open {
  std::string path;
  std::optional<std::string> with;
};
using Op = std::variant<Execute, StdinWrite, KillChild, Open>;

// Throws json::ReadError.
Op read_op(const json::Value& message);

// The object the page's event callback receives: {"event": "Stdout", "payload": "a line"}, or
// for "Terminated" a payload of {"code": ..., "signal": ...}.
std::string child_event_json(const ChildEvent& event);

inline constexpr std::string_view kName = "Shell";

struct ShellModuleDeps {
  platform::EventLoop& loop;
  const CommandScope& scope;
  const SidecarList& sidecars;
  const PathEnvironment& paths;
  std::shared_ptr<ChildRegistry> children;
};

// Task pool.
Outcome run(Op op, const CallContext& context, const ShellModuleDeps& deps);

ModuleEntry module(ShellModuleDeps deps);

}  // namespace quillory::shell
