#pragma once
// Lexical path rules shared by the path module, the file system module and the path scopes.
//
// Two flavours implement the same small interface: the Windows rules (drive letters, UNC shares,
// verbatim "\\?\" paths, both separators) and the POSIX rules this program runs with on Linux.
// Everything here is pure text arithmetic: nothing touches the disk.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::paths {

enum class ComponentKind { Prefix, Root, CurDir, ParentDir, Normal };

struct Component {
  ComponentKind kind;
  std::string_view text;  // the component as written; a root is rendered with the main separator
  std::size_t begin = 0;  // byte range of the component in the parsed path
  std::size_t end = 0;
  bool drive = false;  // a prefix that is a plain drive ("C:"), after which no separator goes
};

struct PathRules {
  char separator;  // the separator the rules write
  bool (*is_separator)(char c);
  // Splits a path into components. Repeated separators and "." components after the first are
  // dropped; a leading "." of a relative path is kept as CurDir.
  std::vector<Component> (*components)(std::string_view path);
  // Joins `relative` onto `base` with the platform's standard append rules.
  std::string (*append_path)(std::string_view base, std::string_view relative);
  bool (*is_absolute)(std::string_view path);
};

// Appends the named components of `path` from `from` on, as both flavours split them:
// separators (as `is_separator` sees them) are skipped, "." is kept only as the first component
// of a relative path, ".." and every other name are kept.
template <class IsSeparator>
void split_names(std::string_view path, std::size_t from, bool rooted, IsSeparator is_separator,
                 std::vector<Component>& out) {
  bool first = true;
  for (std::size_t i = from; i < path.size();) {
    if (is_separator(path[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view text = path.substr(i, end - i);
    if (text == "..") {
      out.push_back({ComponentKind::ParentDir, text, i, end});
    } else if (text == ".") {
      if (first && !rooted) out.push_back({ComponentKind::CurDir, text, i, end});
    } else {
      out.push_back({ComponentKind::Normal, text, i, end});
    }
    first = false;
    i = end;
  }
}

const PathRules& windows_rules();
const PathRules& posix_rules();
// The rules of the system this program runs on.
const PathRules& native_rules();

// Lexical normalisation: ".." removes the last component, "." vanishes, components are
// joined with `append_path`.
std::string normalize_components(const PathRules& rules, std::string_view path);
// As `normalize_components`, but names are appended as text, so an absolute-looking name can
// never reset the result.
std::string normalize_as_text(const PathRules& rules, std::string_view path);
// The path rebuilt from its components: single separators, no "." components, no trailing
// separator. ".." components stay.
std::string rebuild(const PathRules& rules, std::string_view path);

// The path without its last component; nullopt when it has none to remove (empty, a bare
// root, a bare prefix).
std::optional<std::string> parent(const PathRules& rules, std::string_view path);
// The last component when it is a name.
std::optional<std::string> file_name(const PathRules& rules, std::string_view path);
// The text after the last "." of the file name; nullopt for no dot, a name whose only dot
// leads it, or no file name.
std::optional<std::string> extension(const PathRules& rules, std::string_view path);

// Rewrites a path into a relative one that stays below its base: a prefix is dropped, a root
// becomes "_root_", "." vanishes, ".." becomes "_up_".
std::string confine_relative(const PathRules& rules, std::string_view path);

// True when any component, split at either separator, is exactly "..".
bool has_parent_component(std::string_view path);

bool is_valid_utf8(std::string_view text);

}  // namespace quillory::paths
