/*
 * Resolves paths against base folders and expands configured scope entries. Each operation comes
 * in a pure form, which takes path rules and a folder locator, and an environment form, which
 * passes native rules and a locator built from `env` to the pure form. `resolve_in_base` asks the
 * locator for the folder and joins the path onto it. `expand_scope_entry` turns a leading variable
 * component into its folder by calling `resolve_in_base` with an empty path, then appends the
 * remaining components one at a time.
 */
#include "services/paths/path_resolve.hpp"

namespace quillory {

Result<std::string> resolve_in_base(const paths::PathRules& rules, const BaseFolderLocator& locate,
                                    std::string_view path, std::optional<BaseDirectory> dir) {
  // With no base directory the path comes back as given, whether relative or absolute.
  if (!dir) return std::string(path);
  auto base = locate(*dir);
  // The locator can fail, and its error is passed on, or it can succeed without a folder, which is
  // an error here.
  if (!base) return std::move(base).error();
  if (!base.value()) return Error(ErrorKind::Path, "unable to determine base dir path");
  const std::string& folder = *base.value();
  // Resources are read from below the program's folder and never from beside it.
  if (*dir == BaseDirectory::Resource) return rules.append_path(folder, paths::confine_relative(rules, path));
  // Under the append rules an absolute `path` replaces the folder: with POSIX rules, "/etc" joined
  // onto any base gives "/etc".
  return rules.append_path(folder, path);
}

Result<std::string> expand_scope_entry(const paths::PathRules& rules, const BaseFolderLocator& locate,
                                       std::string_view entry) {
  const auto components = rules.components(entry);
  std::string out;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const auto& component = components[i];
    // Only a first component that is a plain name is tried as a location variable. A first root or
    // prefix goes to the appending below.
    if (i == 0 && component.kind == paths::ComponentKind::Normal) {
      if (auto dir = base_directory_for_variable(component.text)) {
        auto folder = resolve_in_base(rules, locate, "", *dir);
        if (!folder) return folder;
        out = std::move(folder).value();
      } else {
        out = std::string(component.text);
      }
      continue;
    }
    // Any ".." after the first component is dropped rather than applied, so the result holds no
    // ".." beyond its first component.
    if (i > 0 && component.kind == paths::ComponentKind::ParentDir) continue;
    const std::string text =
        component.kind == paths::ComponentKind::Root ? std::string(1, rules.separator) : std::string(component.text);
    out = rules.append_path(out, text);
  }
  return out;
}

BaseFolderLocator base_folder_locator(const PathEnvironment& env, std::string identifier) {
  // The locator holds `env` by reference, so `env` must outlive it; it owns its copy of the
  // identifier.
  return [&env, identifier = std::move(identifier)](BaseDirectory dir) {
    return locate_base_folder(env, identifier, dir);
  };
}

Result<std::string> resolve_in_base(const PathEnvironment& env, std::string_view identifier, std::string_view path,
                                    std::optional<BaseDirectory> dir) {
  return resolve_in_base(paths::native_rules(), base_folder_locator(env, std::string(identifier)), path, dir);
}

Result<std::string> expand_scope_entry(const PathEnvironment& env, std::string_view identifier,
                                       std::string_view entry) {
  return expand_scope_entry(paths::native_rules(), base_folder_locator(env, std::string(identifier)), entry);
}

}  // namespace quillory
