// POSIX path rules: "/" is the only separator and the only root; there are no prefixes.
#include "services/paths/path_rules.hpp"

namespace quillory::paths {
namespace {

bool is_separator(char c) { return c == '/'; }

std::vector<Component> components(std::string_view path) {
  std::vector<Component> out;
  std::size_t i = 0;
  // Only a leading "/" makes a root. In "//a" the second "/" is skipped by `split_names`, which
  // leaves Root then "a".
  const bool rooted = !path.empty() && path[0] == '/';
  if (rooted) {
    out.push_back({ComponentKind::Root, "/", 0, 1});
    i = 1;
  }
  split_names(path, i, rooted, is_separator, out);
  return out;
}

bool is_absolute(std::string_view path) { return !path.empty() && path[0] == '/'; }

std::string append_path(std::string_view base, std::string_view relative) {
  // An absolute `relative` replaces the base: "/a" plus "/b" gives "/b". An empty base gives
  // `relative` unchanged.
  if (is_absolute(relative)) return std::string(relative);
  std::string out(base);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out += relative;
  return out;
}

}  // namespace

const PathRules& posix_rules() {
  static const PathRules rules{'/', &is_separator, &components, &append_path, &is_absolute};
  return rules;
}

// Native rules are the POSIX rules here.
const PathRules& native_rules() { return posix_rules(); }

}  // namespace quillory::paths
