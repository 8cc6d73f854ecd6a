#pragma once
// Module "Os" on the bridge: the system, its version, processor and temporary folder.
#include <variant>

#include "bridge/module.hpp"
#include "services/paths/base_directory.hpp"

namespace quillory::os {

struct Platform {};
struct Version {};
struct OsType {};
struct Arch {};
struct Tempdir {};
using Op = std::variant<Platform, Version, OsType, Arch, Tempdir>;

// Throws json::ReadError.
Op read_op(const json::Value& message);

inline constexpr std::string_view kName = "Os";

struct OsDeps {
  const PathEnvironment& paths;
};

// Any thread. The JSON string the operation answers with.
Outcome run(const Op& op, const OsDeps& deps);

ModuleEntry module(OsDeps deps);

}  // namespace quillory::os
