#pragma once
// Module "Shell", operation "open": hands a URL or path to the system's opener or to one of a
// fixed set of programs, found on PATH and started detached from an argument vector.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "services/shell/command_scope.hpp"

namespace quillory::shell {

// The accepted values of `with`.
enum class OpenerProgram {
  Open,
  Start,
  XdgOpen,
  Gio,
  GnomeOpen,
  KdeOpen,
  Wslview,
  Firefox,
  GoogleChrome,
  Chromium,
  Safari,
};

// The program a `with` value names, compared in lower case ("Google Chrome" is GoogleChrome).
std::optional<OpenerProgram> opener_program_named(std::string_view with);

// One way to run an opener: a program looked for on PATH, with `leading_args` before the path.
struct OpenerCandidate {
  std::string_view program;
  std::vector<std::string_view> leading_args;
};
// What the host runs, first candidate found on PATH first: the system's default opener
// without a program, otherwise the program's own command on this system. "open" and "start"
// name the default opener here; "safari" has no candidate.
std::vector<OpenerCandidate> opener_candidates(std::optional<OpenerProgram> program);

// Where openers are looked for: a PATH value. `from_process` reads the host's PATH.
struct OpenerEnvironment {
  std::string search_path;
  static OpenerEnvironment from_process();
};

// Without a configured open pattern only these targets pass: web, mail and telephone links.
inline constexpr std::string_view kDefaultOpenPattern = "^(?i:https?|mailto|tel):[[:^cntrl:]]*$";

// Any thread. Opens `path` with the program `with` names, or with the default opener. The path
// must match the scope's open pattern, or the default pattern when none is configured.
Result<Unit> open_path(const CommandScope& scope, std::string_view path, const std::optional<std::string>& with,
                       const OpenerEnvironment& environment);

}  // namespace quillory::shell
