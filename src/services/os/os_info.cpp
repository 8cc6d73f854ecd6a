/*
 * Answers the page's questions about the system. Platform, type and architecture come from the
 * build-time system and processor names, mapped through a fixed table and a processor rename. The
 * version comes from uname on each call. The temporary folder is the Temp base directory, rejected
 * when its name is not valid UTF-8.
 */
#include "services/os/os_info.hpp"

#include <sys/utsname.h>

#include <array>
#include <utility>

#include "services/paths/base_directory.hpp"
#include "services/paths/path_rules.hpp"

namespace quillory::os {
namespace {

struct SystemNames {
  std::string_view build_name;  // as the build tools name the system
  std::string_view platform;
  std::string_view os_type;
};

// Maps the build tools' system name to the page's platform and os_type. For example, "Darwin"
// gives "darwin" and "Darwin".
constexpr std::array<SystemNames, 6> kSystems{{
    {"Linux", "linux", "Linux"},
    {"Windows", "win32", "Windows_NT"},
    {"Darwin", "darwin", "Darwin"},
    {"FreeBSD", "freebsd", "FreeBSD"},
    {"OpenBSD", "openbsd", "OpenBSD"},
    {"NetBSD", "netbsd", "NetBSD"},
}};

const SystemNames* find_system(std::string_view system) {
  for (const auto& names : kSystems) {
    if (names.build_name == system) return &names;
  }
  return nullptr;
}

}  // namespace

std::string_view platform_for_system(std::string_view system) {
  const SystemNames* names = find_system(system);
  // A system missing from the table is returned unchanged, for both platform and os_type.
  return names != nullptr ? names->platform : system;
}

std::string_view os_type_for_system(std::string_view system) {
  const SystemNames* names = find_system(system);
  return names != nullptr ? names->os_type : system;
}

std::string_view arch_for_processor(std::string_view processor) {
  // For example, "AMD64" and "x64" both give "x86_64", and "ARM64" gives "aarch64". Any other name
  // passes through as given.
  if (processor == "AMD64" || processor == "amd64" || processor == "x64") return "x86_64";
  if (processor == "arm64" || processor == "ARM64") return "aarch64";
  return processor;
}

std::string_view platform() { return platform_for_system(QUILLORY_TARGET_SYSTEM); }
std::string_view os_type() { return os_type_for_system(QUILLORY_TARGET_SYSTEM); }
std::string_view arch() { return arch_for_processor(QUILLORY_TARGET_PROCESSOR); }

std::string version() {
  struct utsname names {};
  // A failing uname gives "Unknown" instead of an error. On success the answer is the release
  // field alone.
  if (::uname(&names) != 0) return "Unknown";
  return names.release;
}

Result<std::string> tempdir(const PathEnvironment& paths) {
  auto folder = locate_base_folder(paths, "", BaseDirectory::Temp);
  // A failure to locate the folder is passed on unchanged.
  if (!folder) return std::move(folder).error();
  // A folder that was not found becomes an empty string before the UTF-8 check.
  std::string path = folder->value_or(std::string());
  if (!paths::is_valid_utf8(path)) return Error::other("path contains invalid UTF-8 characters");
  return path;
}

}  // namespace quillory::os
