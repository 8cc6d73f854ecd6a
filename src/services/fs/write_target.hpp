#pragma once
// Where a write to a path lands, held open: the file the path names, or the free entry that a
// new file would take. Links are followed as an open(O_CREAT) would follow them, a dangling last
// link included, but step by step, so that each step is tested where it really is.
#include <sys/stat.h>

#include <optional>
#include <string>

#include "base/error.hpp"
#include "services/paths/held_path.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory {

struct WriteTarget {
  std::optional<HeldObject> existing;  // the file the path names, links followed
  struct stat info {};                 // its status, when it exists
  std::optional<HeldEntry> created;    // otherwise: the entry a new file takes
};

// Why no target could be held: the scope refused it, or the system failed with `errnum`.
struct TargetFailure {
  bool refused = false;
  int errnum = 0;
};

// Holds the target of a write to `path`. With a `scope`, the target must be permitted where it
// really is; a path that cannot be followed to its end is refused when the scope does not
// permit it by name, as if the scope had been asked before anything was opened. Without a scope
// nothing is refused.
Result<WriteTarget, TargetFailure> hold_write_target(const std::string& path, const PathScope* scope);

}  // namespace quillory
