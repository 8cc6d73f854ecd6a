#include "services/paths/path_scope.hpp"

#include <sys/stat.h>

#include <filesystem>

#include "services/paths/path_resolve.hpp"
#include "services/paths/path_rules.hpp"

namespace quillory {
namespace fs = std::filesystem;
namespace {

// Linux has one separator, so a backslash in a file name stays an ordinary character.
constexpr PatternSyntax kSyntax{.backslash_separates = false};
constexpr int kMaxLinkHops = 40;

Result<Unit> insert_compiled(std::set<PathPattern>& set, const std::string& text) {
  auto pattern = PathPattern::compile(text, kSyntax);
  if (!pattern) return Error(ErrorKind::InvalidGlobPattern, pattern.error());
  set.insert(std::move(pattern).value());
  return Unit{};
}

bool any_matches(const std::set<PathPattern>& set, const std::string& path) {
  for (const auto& pattern : set) {
    if (pattern.matches(path)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> path_for_scope_check(std::string_view text) {
  if (text.empty()) return std::string();
  const fs::path path{std::string(text)};
  std::error_code error;
  if (fs::exists(path, error)) {
    auto canonical = fs::canonical(path, error);
    if (error) return std::nullopt;
    return canonical.string();
  }
  // A path that does not exist yet is where a write would create it: follow a dangling link
  // to its target, then resolve the links of the folders above, so that a link cannot carry a
  // new file out of the allowed folders.
  fs::path current = fs::absolute(path, error);
  if (error) return std::nullopt;
  for (int hop = 0;; ++hop) {
    if (!fs::is_symlink(fs::symlink_status(current, error))) break;
    if (hop == kMaxLinkHops) return std::nullopt;
    const fs::path target = fs::read_symlink(current, error);
    if (error) return std::nullopt;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  auto resolved = fs::weakly_canonical(current, error);
  if (error) return std::nullopt;
  return resolved.string();
}

Result<Unit> add_pattern_pair(std::set<PathPattern>& set, std::string_view path) {
  const std::string rebuilt = paths::rebuild(paths::native_rules(), path);
  if (auto inserted = insert_compiled(set, rebuilt); !inserted) return inserted;
  // The canonical form is what `permits` compares an existing path in; for a path that does
  // not exist yet it is the form it will have once created.
  std::string canonical = path_for_scope_check(rebuilt).value_or(rebuilt);
  return insert_compiled(set, paths::rebuild(paths::native_rules(), canonical));
}

bool PathScope::permits(std::string_view path) const {
  // The system would stop reading a path at its first NUL and touch another file than the
  // one checked here.
  if (path.find('\0') != std::string_view::npos) return false;
  auto checked = path_for_scope_check(path);
  if (!checked) return false;
  return permits_canonical(*checked);
}

bool PathScope::permits_canonical(std::string_view canonical_path) const {
  if (canonical_path.find('\0') != std::string_view::npos) return false;
  const std::string rebuilt = paths::rebuild(paths::native_rules(), canonical_path);
  if (!paths::is_valid_utf8(rebuilt)) return false;
  {
    std::lock_guard lock(denied_mutex_);
    if (any_matches(denied_, rebuilt)) return false;
  }
  std::lock_guard lock(allowed_mutex_);
  return any_matches(allowed_, rebuilt);
}

Result<Unit> PathScope::add_file(std::string_view path) {
  {
    std::lock_guard lock(allowed_mutex_);
    if (auto added = add_pattern_pair(allowed_, path); !added) return added;
  }
  notify(std::string(path));
  return Unit{};
}

Result<Unit> PathScope::add_folder(std::string_view path, bool recursive) {
  {
    std::lock_guard lock(allowed_mutex_);
    if (auto added = add_pattern_pair(allowed_, path); !added) return added;
    const std::string below = paths::native_rules().append_path(path, recursive ? "**" : "*");
    if (auto added = add_pattern_pair(allowed_, below); !added) return added;
  }
  notify(std::string(path));
  return Unit{};
}

PathScope::ListenerId PathScope::listen(Listener listener) {
  std::lock_guard lock(listeners_mutex_);
  const ListenerId id = next_listener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void PathScope::unlisten(ListenerId id) {
  std::lock_guard lock(listeners_mutex_);
  listeners_.erase(id);
}

void PathScope::notify(const std::string& path) const {
  std::map<ListenerId, Listener> listeners;
  {
    std::lock_guard lock(listeners_mutex_);
    listeners = listeners_;
  }
  for (const auto& [id, listener] : listeners) listener(path);
}

Result<Unit> build_path_scope(PathScope& scope, const ScopePatterns& configured, const PathEnvironment& env,
                              std::string_view identifier) {
  auto fill = [&](const std::vector<std::string>& entries, std::mutex& mutex,
                  std::set<PathPattern>& set) -> Result<Unit> {
    for (const auto& entry : entries) {
      auto expanded = expand_scope_entry(env, identifier, entry);
      if (!expanded) continue;  // a location variable without a folder on this system
      std::lock_guard lock(mutex);
      if (auto added = add_pattern_pair(set, expanded.value()); !added) return added;
    }
    return Unit{};
  };
  if (auto allowed = fill(configured.allow, scope.allowed_mutex_, scope.allowed_); !allowed) return allowed;
  return fill(configured.deny, scope.denied_mutex_, scope.denied_);
}

Result<std::shared_ptr<PathScopes>> build_path_scopes(const BuiltinConfig& config, const PathEnvironment& env) {
  auto scopes = std::make_shared<PathScopes>();
  if (auto built = build_path_scope(scopes->files, config.fs_scope, env, config.identifier); !built) {
    return std::move(built).error();
  }
  if (auto built = build_path_scope(scopes->assets, config.asset_scope, env, config.identifier); !built) {
    return std::move(built).error();
  }
  return scopes;
}

Result<Unit> PathScopes::widen_with_file(std::string_view path) {
  if (auto added = files.add_file(path); !added) return added;
  return assets.add_file(path);
}

Result<Unit> PathScopes::widen_with_folder(std::string_view path, bool recursive) {
  if (auto added = files.add_folder(path, recursive); !added) return added;
  return assets.add_folder(path, recursive);
}

}  // namespace quillory
