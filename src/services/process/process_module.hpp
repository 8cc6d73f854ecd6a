#pragma once
// Module "Process" on the bridge: ending the program with an exit code, and restarting it.
// Neither answers the page: the process ends first.
#include <cstdint>
#include <variant>

#include "bridge/module.hpp"
#include "services/process/process_control.hpp"
#include "services/shell/child_registry.hpp"

namespace quillory::process {

struct Relaunch {};
struct Exit {
  std::int32_t exit_code = 0;
};
using Op = std::variant<Relaunch, Exit>;

// Throws json::ReadError.
Op read_op(const json::Value& message);

inline constexpr std::string_view kName = "Process";

struct ProcessDeps {
  shell::ChildRegistry& children;
  // The host's way to end the process with a code (see `ExitHook`).
  const ExitHook& exit;
};

// Task pool. Leaves the request unanswered: the process ends, or, when a restart could not
// start the new instance, the fault "application failed to start" goes to the standard error
// stream.
Outcome run(const Op& op, const ProcessDeps& deps);

ModuleEntry module(ProcessDeps deps);

}  // namespace quillory::process
