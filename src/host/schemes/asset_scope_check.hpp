#pragma once
// The asset-protocol scope as the "asset" scheme asks it.
#include <filesystem>

#include "host/shared_state.hpp"

namespace quillory::schemes {

// Any thread. True when the asset-protocol scope in `state` permits `path`, given in the form the
// scope compares (see `AssetPermits`); false when the state holds no such scope.
bool asset_scope_permits(const SharedState& state, const std::filesystem::path& path);

}  // namespace quillory::schemes
