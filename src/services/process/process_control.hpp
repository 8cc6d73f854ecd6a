#pragma once
// Module "Process": ending the program with an exit code, and restarting it. Both end every
// child of the shell module first, so none is left behind.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "services/shell/child_registry.hpp"

namespace quillory::process {

// Ends the process with the code; the host supplies it. Not expected to return to the
// operation, though it may (an exit that is only requested of the event loop).
using ExitHook = std::function<void(std::int32_t code)>;

// Any thread. Ends every shell child, then calls `exit` with `code`.
void exit_program(shell::ChildRegistry& children, std::int32_t code, const ExitHook& exit);

// The program a restart starts. `executable` is what is run; `program_path` (the program's own
// canonical path, given to it as its name) is absent when it cannot be found, and then no new
// instance is started.
struct RelaunchTarget {
  std::string executable;
  std::optional<std::string> program_path;
  // This program: /proc/self/exe, which still runs this very program if its file was replaced.
  static RelaunchTarget this_program();
};

// Any thread. Ends every shell child, starts the target without arguments, sharing this
// process's environment and standard streams and waited for by nothing, then calls `exit`
// with 0. Without a program path it only exits. When the new instance cannot be started it
// fails with "application failed to start" and does not exit; the children stay ended. The
// request then gets no answer at all.
Result<Unit> relaunch(shell::ChildRegistry& children, const ExitHook& exit,
                      const RelaunchTarget& target = RelaunchTarget::this_program());

}  // namespace quillory::process
