/*
 * Builds the path operations that work the same for both rule flavours on top of a `PathRules`
 * table. Each operation splits the path with `components`, then either reassembles the pieces
 * through `render` or `normalize`, or reads them directly. A name is joined in one of two ways:
 * through `append_path`, where an absolute-looking name replaces everything before it, or as plain
 * text with a single separator. `normalize` resolves ".." by splitting again and rendering again
 * what it has built so far.
 */
#include "services/paths/path_rules.hpp"

#include "base/utf8.hpp"

namespace quillory::paths {
namespace {

std::string separator_text(const PathRules& rules) { return std::string(1, rules.separator); }

// Appends a name as text: one separator between, none doubled.
void append_text(const PathRules& rules, std::string& out, std::string_view name) {
  // A separator already at the end, such as a root, is reused: "/" plus "a" gives "/a", not "//a".
  if (!out.empty() && !rules.is_separator(out.back())) out.push_back(rules.separator);
  out += name;
}

// Adds one name: through `append_path`, or as text so that no name can reset the result.
void append_name(const PathRules& rules, std::string& out, std::string_view name, bool names_as_text) {
  if (names_as_text) {
    append_text(rules, out, name);
  } else {
    out = rules.append_path(out, name);
  }
}

// Joins components one by one, names either through `append_path` or as text.
std::string render(const PathRules& rules, const std::vector<Component>& components, bool names_as_text) {
  std::string out;
  for (const auto& component : components) {
    switch (component.kind) {
      // Dot components and prefixes go through `append_path`. Under Windows rules a prefix is
      // absolute there, so it replaces whatever came before it.
      case ComponentKind::Root: out = rules.append_path(out, separator_text(rules)); break;
      case ComponentKind::Normal: append_name(rules, out, component.text, names_as_text); break;
      case ComponentKind::Prefix:
      case ComponentKind::CurDir:
      case ComponentKind::ParentDir: out = rules.append_path(out, component.text); break;
    }
  }
  return out;
}

// Returns the rest rendered anew, so "/a//b" gives "/a". An empty path comes back unchanged, which
// means a ".." with nothing before it is dropped.
std::string drop_last_component(const PathRules& rules, const std::string& path, bool names_as_text) {
  auto components = rules.components(path);
  if (components.empty()) return path;
  components.pop_back();
  return render(rules, components, names_as_text);
}

std::string normalize(const PathRules& rules, std::string_view path, bool names_as_text) {
  const auto components = rules.components(path);
  std::string out;
  std::size_t i = 0;
  // A leading prefix is copied as written, and the loop starts after it.
  if (!components.empty() && components[0].kind == ComponentKind::Prefix) {
    out = std::string(components[0].text);
    i = 1;
  }
  for (; i < components.size(); ++i) {
    const auto& component = components[i];
    switch (component.kind) {
      case ComponentKind::CurDir: break;
      // The result built so far is split again and loses its last component: "a/b/../c" goes
      // "a/b", then "a", then "a/c".
      case ComponentKind::ParentDir: out = drop_last_component(rules, out, names_as_text); break;
      case ComponentKind::Normal: append_name(rules, out, component.text, names_as_text); break;
      case ComponentKind::Root: out = rules.append_path(out, separator_text(rules)); break;
      case ComponentKind::Prefix: out = rules.append_path(out, component.text); break;
    }
  }
  return out;
}

}  // namespace

std::string normalize_components(const PathRules& rules, std::string_view path) {
  return normalize(rules, path, false);
}

std::string normalize_as_text(const PathRules& rules, std::string_view path) {
  return normalize(rules, path, true);
}

// `components` keeps a "." only at the start of a relative path, so this removes at most one:
// "./a//b/" becomes "a/b".
std::string rebuild(const PathRules& rules, std::string_view path) {
  auto components = rules.components(path);
  std::erase_if(components, [](const Component& c) { return c.kind == ComponentKind::CurDir; });
  return render(rules, components, false);
}

// Works on the original text: it splits again the text before the last component and cuts after
// that head's own last component. For "/a//b" the head is "/a//", its last component "a" ends at
// 2, and the result is "/a". For "/a" the result is "/".
std::optional<std::string> parent(const PathRules& rules, std::string_view path) {
  const auto components = rules.components(path);
  if (components.empty()) return std::nullopt;
  const auto& last = components.back();
  if (last.kind == ComponentKind::Prefix || last.kind == ComponentKind::Root) return std::nullopt;
  const std::string_view head = path.substr(0, last.begin);
  const auto head_components = rules.components(head);
  // A single relative name such as "a" has an empty parent, which is not the same as nullopt.
  if (head_components.empty()) return std::string();
  return std::string(head.substr(0, head_components.back().end));
}

std::optional<std::string> file_name(const PathRules& rules, std::string_view path) {
  const auto components = rules.components(path);
  // A path that ends in ".." has no file name.
  if (components.empty() || components.back().kind != ComponentKind::Normal) return std::nullopt;
  return std::string(components.back().text);
}

std::optional<std::string> extension(const PathRules& rules, std::string_view path) {
  auto name = file_name(rules, path);
  if (!name) return std::nullopt;
  const auto dot = name->rfind('.');
  // ".bashrc" gives nullopt, "a.tar.gz" gives "gz", and "a." gives an empty extension.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

// Root and ".." are written as ordinary names and every name is added as text: "/etc/../x" becomes
// "_root_/etc/_up_/x".
std::string confine_relative(const PathRules& rules, std::string_view path) {
  std::string out;
  for (const auto& component : rules.components(path)) {
    switch (component.kind) {
      case ComponentKind::Prefix:
      case ComponentKind::CurDir: break;
      case ComponentKind::Root: append_text(rules, out, "_root_"); break;
      case ComponentKind::ParentDir: append_text(rules, out, "_up_"); break;
      case ComponentKind::Normal: append_text(rules, out, component.text); break;
    }
  }
  return out;
}

bool has_parent_component(std::string_view path) {
  // Splits at both separators whatever the rules. Using `<=` lets an empty last component be
  // visited too: for "a/..", start goes 0, then 2, and ".." is found. "a..b" and "..." are false.
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

bool is_valid_utf8(std::string_view text) { return utf8::is_valid(text); }

}  // namespace quillory::paths
