#include "host/schemes/asset_scope_check.hpp"

#include "services/path_scope.hpp"

namespace quillory::schemes {

bool asset_scope_permits(const SharedState& state, const std::filesystem::path& path) {
  const auto scope = state.get<AssetScope>();
  return scope != nullptr && scope->scope.permits(path.native());
}

}  // namespace quillory::schemes
