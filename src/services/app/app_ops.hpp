#pragma once
// The operations of "App": the application's name and version and the host shell's version.
#include <string>
#include <variant>

#include "core/config.hpp"

namespace quillory::app {

struct GetAppVersion {};
struct GetAppName {};
struct GetBridgeVersion {};
using Op = std::variant<GetAppVersion, GetAppName, GetBridgeVersion>;

// Any thread. The text the operation answers with.
std::string run(const Op& op, const PackageInfo& package);

}  // namespace quillory::app
