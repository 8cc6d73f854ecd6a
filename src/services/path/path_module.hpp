#pragma once
// Module "Path" on the bridge.
#include "bridge/module.hpp"
#include "services/path/path_ops.hpp"

namespace quillory::path_api {

inline constexpr std::string_view kName = "Path";

struct PathDeps {
  const PathEnvironment& env;
};

// Throws json::ReadError.
Op read_op(const json::Value& message);

ModuleEntry module(PathDeps deps);

}  // namespace quillory::path_api
