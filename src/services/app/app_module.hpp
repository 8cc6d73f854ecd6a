#pragma once
// Module "App" on the bridge.
#include "bridge/module.hpp"
#include "services/app/app_ops.hpp"

namespace quillory::app {

inline constexpr std::string_view kName = "App";

// Throws json::ReadError.
Op read_op(const json::Value& message);

ModuleEntry module();

}  // namespace quillory::app
