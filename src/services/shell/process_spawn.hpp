#pragma once
// Starting programs from argument vectors, never through a shell. Every descriptor the host
// opens is close-on-exec, and each child also closes whatever else it inherited, so a child
// holds exactly its three standard streams.
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/unique_fd.hpp"

namespace quillory::shell {

struct ChildLaunch {
  std::string program;            // a path, or a bare name looked up on the host's PATH
  std::vector<std::string> args;  // the arguments after the program name
  std::optional<std::string> cwd;
  std::vector<std::string> environment;  // "NAME=value" items: exactly the child's environment
};

// A started child: the host's ends of its three pipes (non-blocking) and, where the kernel
// offers it, a descriptor that becomes readable when the child exits.
struct SpawnedChild {
  pid_t pid = -1;
  UniqueFd input;
  UniqueFd output;
  UniqueFd errors;
  UniqueFd exit_watch;
};

// Any thread. Starts the child in a process group of its own, with default signal handling,
// its standard streams on three fresh pipes and `cwd` as its working directory. Fails with the
// system's description.
Result<SpawnedChild> spawn_with_pipes(const ChildLaunch& launch);

struct DetachedLaunch {
  std::string executable;         // a path
  std::vector<std::string> argv;  // argv[0] included
  bool new_session = false;       // leave the host's session and process group
};

// Any thread. Starts a program that shares the host's environment and standard streams and
// that nothing waits for; a background thread reaps it when it ends.
Result<Unit> spawn_detached(const DetachedLaunch& launch);

// Environment variables as name and value, in the order given; a later one of the same name wins.
using VariableList = std::vector<std::pair<std::string, std::string>>;

// The environment of a child: none at all when `added` is absent; otherwise `inherited` (a
// null-terminated list of "NAME=value") with the variables of `added` put in, replacing those
// of the same name.
std::vector<std::string> child_environment(const std::optional<VariableList>& added, const char* const* inherited);

}  // namespace quillory::shell
