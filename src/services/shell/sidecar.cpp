/*
 * Matches a requested program against the allowed sidecar names and builds the path of a sidecar's
 * program. find_sidecar accepts the exact name or the name with the extension of its last path
 * component dropped; sidecar_program_path keeps only the file name of the entry and joins it to
 * the running program's folder.
 */
#include "services/shell/sidecar.hpp"

#include <algorithm>

#include "services/paths/base_directory.hpp"

namespace quillory::shell {
namespace {

// The part after the last '/', or the whole path when there is none; "a/b/" gives an empty view.
std::string_view file_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view without_extension(std::string_view path) {
  const std::string_view name = file_name(path);
  const std::size_t dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  if (dot == std::string_view::npos || dot == 0) return path;
  // Cuts the extension off the whole path, dot included: "bin/tool.sh" has name "tool.sh" with the
  // dot at 4, so 11 - (7 - 4) = 8 bytes are kept, giving "bin/tool".
  return path.substr(0, path.size() - (name.size() - dot));
}

}  // namespace

const std::string* find_sidecar(const SidecarList& sidecars, std::string_view program) {
  const std::string_view stem = without_extension(program);
  auto it = std::find_if(sidecars.begin(), sidecars.end(),
                         [&](const std::string& entry) { return entry == program || entry == stem; });
  return it == sidecars.end() ? nullptr : &*it;
}

Result<std::string> sidecar_program_path(std::string_view entry, const PathEnvironment& paths) {
  auto folder = paths.program_folder();
  if (!folder) return std::move(folder).error();
  std::string path = std::move(folder).value();
  // An empty folder gives "/" followed by the file name.
  if (path.empty() || path.back() != '/') path += '/';
  path += file_name(entry);
  return path;
}

}  // namespace quillory::shell
