#pragma once
// Module "Os": the system the program runs on, as the page asks for it.
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace quillory {
class PathEnvironment;
}

namespace quillory::os {

// The system and processor this program was built for, not asked of the running system:
// "linux", "Linux" and "x86_64" for this build.
std::string_view platform();
std::string_view os_type();
std::string_view arch();

// Any thread. The running kernel's release, asked afresh on every call; "Unknown" when the
// system does not tell.
std::string version();

// Any thread. The temporary folder, as the base directory Temp; fails with "path contains
// invalid UTF-8 characters" when the folder's name is not UTF-8.
Result<std::string> tempdir(const PathEnvironment& paths);

// The names that the build gives for system and processor, as the page is told them.
std::string_view platform_for_system(std::string_view system);
std::string_view os_type_for_system(std::string_view system);
std::string_view arch_for_processor(std::string_view processor);

}  // namespace quillory::os
