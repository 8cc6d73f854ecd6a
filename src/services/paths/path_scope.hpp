#pragma once
// `PathScope`: the allow/deny filter that guards the file system module ("FsScope") and the
// asset protocol ("AssetScope"). Both are built from the configuration at start-up and only
// grow afterwards, through dialog picks and file drops.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "core/config.hpp"
#include "services/paths/base_directory.hpp"
#include "services/paths/path_pattern.hpp"

namespace quillory {

class PathScope {
 public:
  using Listener = std::function<void(const std::string& path)>;
  using ListenerId = std::uint64_t;

  PathScope() = default;
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;

  // Any thread. Whether `path` may be touched: an existing path is tested in its canonical
  // form, so links are followed to where they lead; the denied patterns win over the allowed.
  bool permits(std::string_view path) const;
  // Any thread. Whether a path already in the form `permits` compares may be touched: the real
  // path of an open descriptor, say. Tested as text; nothing on the disk is consulted, so the
  // answer is about the object the caller holds and not about whatever the name leads to now.
  bool permits_canonical(std::string_view canonical_path) const;
  // Any thread. Allows one file; fails with the bad glob pattern error.
  Result<Unit> add_file(std::string_view path);
  // Any thread. Allows a folder and its direct entries, or everything below it.
  Result<Unit> add_folder(std::string_view path, bool recursive);
  ListenerId listen(Listener listener);
  void unlisten(ListenerId id);

 private:
  using PatternSet = std::set<PathPattern>;
  // The denied set is filled here and nowhere else.
  friend Result<Unit> build_path_scope(PathScope&, const ScopePatterns&, const PathEnvironment&, std::string_view);
  void notify(const std::string& path) const;

  mutable std::mutex allowed_mutex_;
  PatternSet allowed_;
  mutable std::mutex denied_mutex_;
  PatternSet denied_;
  mutable std::mutex listeners_mutex_;
  std::map<ListenerId, Listener> listeners_;
  ListenerId next_listener_ = 1;
};

// The file scope and the asset-protocol scope. Both only grow, and picked or dropped paths
// widen them together.
struct PathScopes {
  PathScope files;
  PathScope assets;

  // Any thread. Allow a picked or dropped path in the file scope, then in the asset-protocol
  // scope. The first failure ends the call; an addition already made stays.
  Result<Unit> widen_with_file(std::string_view path);
  Result<Unit> widen_with_folder(std::string_view path, bool recursive);
};

// Inserts the pattern of `path` rebuilt from its components and the pattern of its canonical
// form into `set`. A compile failure ends the addition; a pattern already inserted stays.
Result<Unit> add_pattern_pair(std::set<PathPattern>& set, std::string_view path);

// Fills `scope` from a configured scope: each entry expanded (an entry whose location
// variable has no folder is skipped), allowed entries first, then denied ones.
Result<Unit> build_path_scope(PathScope& scope, const ScopePatterns& configured, const PathEnvironment& env,
                              std::string_view identifier);

// Start-up: builds the file scope and the asset-protocol scope from the configuration.
Result<std::shared_ptr<PathScopes>> build_path_scopes(const BuiltinConfig& config, const PathEnvironment& env);

// The path `permits` tests for `path`: its canonical form when it exists; otherwise links
// along it (a dangling link included) resolved as far as they go. nullopt when it cannot be had.
std::optional<std::string> path_for_scope_check(std::string_view path);

}  // namespace quillory
