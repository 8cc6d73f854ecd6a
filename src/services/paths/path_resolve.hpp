#pragma once
// Turning page-supplied paths and configured scope entries into paths: `resolve_in_base` joins a
// relative path onto a base folder, `expand_scope_entry` expands a leading location variable.
// Neither consults a scope.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "services/paths/base_directory.hpp"
#include "services/paths/path_rules.hpp"

namespace quillory {

using BaseFolderLocator = std::function<Result<std::optional<std::string>>(BaseDirectory)>;

// The pure forms, for either flavour of rules and any source of base folders.
Result<std::string> resolve_in_base(const paths::PathRules& rules, const BaseFolderLocator& locate,
                                    std::string_view path, std::optional<BaseDirectory> dir);
Result<std::string> expand_scope_entry(const paths::PathRules& rules, const BaseFolderLocator& locate,
                                       std::string_view entry);

// The forms this program uses: native rules, folders from `env`, the application folder named
// by `identifier`.
BaseFolderLocator base_folder_locator(const PathEnvironment& env, std::string identifier);
Result<std::string> resolve_in_base(const PathEnvironment& env, std::string_view identifier, std::string_view path,
                                    std::optional<BaseDirectory> dir);
Result<std::string> expand_scope_entry(const PathEnvironment& env, std::string_view identifier,
                                       std::string_view entry);

}  // namespace quillory
