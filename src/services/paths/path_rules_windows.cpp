// Windows path rules: drive letters, UNC shares, verbatim "\\?\" paths, and the backslash and
// the slash as separators (a verbatim path is split at backslashes only, as Windows does).
#include "services/paths/path_rules.hpp"

namespace quillory::paths {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

enum class PrefixKind { None, Disk, VerbatimDisk, Verbatim, VerbatimUnc, Unc, DeviceNs };

struct Prefix {
  PrefixKind kind = PrefixKind::None;
  std::size_t length = 0;
  bool verbatim() const {
    return kind == PrefixKind::VerbatimDisk || kind == PrefixKind::Verbatim || kind == PrefixKind::VerbatimUnc;
  }
  // Every prefix but a plain drive carries its root with it.
  bool implicit_root() const { return kind != PrefixKind::None && kind != PrefixKind::Disk; }
};

// Only the first two characters are checked, so "C:foo" has a Disk prefix of length 2.
bool is_drive(std::string_view text) {
  return text.size() >= 2 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) &&
         text[1] == ':';
}

// The end of the component that starts at `from`, splitting at backslashes only when verbatim.
std::size_t component_end(std::string_view path, std::size_t from, bool verbatim) {
  std::size_t i = from;
  while (i < path.size() && !(verbatim ? path[i] == '\\' : is_separator(path[i]))) ++i;
  return i;
}

Prefix parse_prefix(std::string_view path) {
  // Either separator twice at the start begins a verbatim, device or UNC prefix. The verbatim test
  // needs exact backslashes.
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    if (path.substr(0, 4) == "\\\\?\\") {
      if (path.substr(4, 4) == "UNC\\") {
        // In "\\?\UNC\server\share\x" the server starts at 8 and the share after the next
        // backslash, and the prefix ends with the share. With nothing after the server, it ends
        // with the server.
        const std::size_t server_end = component_end(path, 8, true);
        const std::size_t share_end =
            server_end < path.size() ? component_end(path, server_end + 1, true) : server_end;
        return {PrefixKind::VerbatimUnc, share_end};
      }
      const std::size_t end = component_end(path, 4, true);
      const std::string_view name = path.substr(4, end - 4);
      // A verbatim first component of exactly a letter and a colon is a disk; any other is plain
      // verbatim.
      return {name.size() == 2 && is_drive(name) ? PrefixKind::VerbatimDisk : PrefixKind::Verbatim, end};
    }
    if (path.size() >= 4 && path[2] == '.' && is_separator(path[3])) {
      return {PrefixKind::DeviceNs, component_end(path, 4, false)};
    }
    const std::size_t server_end = component_end(path, 2, false);
    // An empty server ("\\\x"), or a server with nothing after it ("\\server"), is no prefix.
    if (server_end == 2 || server_end >= path.size()) return {};
    const std::size_t share_end = component_end(path, server_end + 1, false);
    // An empty share, as in "\\server\\x", is also no prefix.
    if (share_end == server_end + 1) return {};
    return {PrefixKind::Unc, share_end};
  }
  if (is_drive(path)) return {PrefixKind::Disk, 2};
  return {};
}

std::vector<Component> components(std::string_view path) {
  std::vector<Component> out;
  const Prefix prefix = parse_prefix(path);
  std::size_t i = prefix.length;
  if (prefix.kind != PrefixKind::None) {
    // The `drive` flag is set only for a plain drive, so `append_to_verbatim` writes no separator
    // right after one.
    out.push_back({ComponentKind::Prefix, path.substr(0, i), 0, i, prefix.kind == PrefixKind::Disk});
  }
  // Inside a verbatim path only the backslash separates: "\\?\C:\a/b" has one name, "a/b".
  auto separator = [&](char c) { return prefix.verbatim() ? c == '\\' : is_separator(c); };
  if (i < path.size() && separator(path[i])) {
    out.push_back({ComponentKind::Root, "\\", i, i + 1});
    ++i;
  } else if (prefix.implicit_root() && !prefix.verbatim()) {
    out.push_back({ComponentKind::Root, "\\", i, i});
  }
  const bool rooted = !out.empty() && out.back().kind == ComponentKind::Root;
  split_names(path, i, rooted, separator, out);
  return out;
}

bool has_root(std::string_view path) {
  const Prefix prefix = parse_prefix(path);
  if (prefix.implicit_root()) return true;
  // "C:\x" has a root; "C:x" and "x" do not.
  return prefix.length < path.size() && is_separator(path[prefix.length]);
}

bool is_absolute(std::string_view path) {
  // Needs both a prefix and a root, so "\a" and "C:a" are not absolute.
  return parse_prefix(path).kind != PrefixKind::None && has_root(path);
}

// A verbatim base takes no "." or ".." as text: the result is rebuilt from components.
std::string append_to_verbatim(std::string_view base, std::string_view relative) {
  std::vector<Component> built = components(base);
  for (const auto& component : components(relative)) {
    switch (component.kind) {
      case ComponentKind::Root:
        // A root in `relative` keeps only the base's first component (its prefix) and then puts
        // the root after it.
        built.resize(built.empty() ? 0 : 1);
        built.push_back(component);
        break;
      case ComponentKind::CurDir: break;
      case ComponentKind::ParentDir:
        // ".." removes only a name, never the prefix or the root.
        if (!built.empty() && built.back().kind == ComponentKind::Normal) built.pop_back();
        break;
      default: built.push_back(component);
    }
  }
  std::string out;
  bool need_separator = false;
  for (const auto& component : built) {
    if (need_separator && component.kind != ComponentKind::Root) out.push_back('\\');
    out += component.text;
    // Nothing follows a root or a drive directly: base "\\?\C:\a" plus "b\..\c" renders "\\?\C:",
    // "\", "a", "\c", giving "\\?\C:\a\c".
    need_separator = !(component.kind == ComponentKind::Root || component.drive);
  }
  return out;
}

std::string append_path(std::string_view base, std::string_view relative) {
  const Prefix base_prefix = parse_prefix(base);
  // A `relative` with any prefix replaces the base, even a drive-relative "C:x".
  if (is_absolute(relative) || parse_prefix(relative).kind != PrefixKind::None) return std::string(relative);
  if (base_prefix.verbatim() && !relative.empty()) return append_to_verbatim(base, relative);
  // A rooted `relative` keeps only the base's prefix: "C:\a" plus "\b" gives "C:\b".
  if (has_root(relative)) return std::string(base.substr(0, base_prefix.length)) + std::string(relative);
  std::string out(base);
  // A bare drive takes a name with no separator, so "C:" plus "x" stays the drive-relative "C:x".
  const bool bare_drive = base_prefix.kind == PrefixKind::Disk && base_prefix.length == base.size();
  if (!out.empty() && !is_separator(out.back()) && !bare_drive) out.push_back('\\');
  out += relative;
  return out;
}

}  // namespace

const PathRules& windows_rules() {
  static const PathRules rules{'\\', &is_separator, &components, &append_path, &is_absolute};
  return rules;
}

}  // namespace quillory::paths
