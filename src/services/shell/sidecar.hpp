#pragma once
// The auxiliary programs shipped next to the main program that the page may run.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace quillory {
class PathEnvironment;
}

namespace quillory::shell {

// The allowed sidecar names in configuration order; none in this build.
using SidecarList = std::vector<std::string>;

// The item of `sidecars` equal to `program`, or to `program` without the extension of its
// file name; null when there is none.
const std::string* find_sidecar(const SidecarList& sidecars, std::string_view program);

// The sidecar's program: the file name of `entry` inside the folder of the running program.
Result<std::string> sidecar_program_path(std::string_view entry, const PathEnvironment& paths);

}  // namespace quillory::shell
