/*
 * Adapts the shared state's asset scope to the text-only check that the asset scheme asks for.
 */
#include "host/schemes/asset_scope_check.hpp"

#include "services/paths/path_scope.hpp"

namespace quillory::schemes {

bool asset_scope_permits(const SharedState& state, const std::filesystem::path& path) {
  return state.scopes != nullptr && state.scopes->assets.permits_canonical(path.native());
}

}  // namespace quillory::schemes
