#pragma once
// Module "App": the application's name and version and the host shell's version.
#include "bridge/module.hpp"

namespace quillory::app {

enum class Op { GetAppVersion, GetAppName, GetBridgeVersion };

Op read_op(const json::Value& message);
std::string run(Op op, const PackageInfo& package);

ModuleEntry module();

}  // namespace quillory::app
