/*
 * Answers each App operation from the package info, except the bridge version, which comes from
 * the constant kBridgeVersion.
 */
#include "services/app/app_ops.hpp"

#include "base/overloaded.hpp"

namespace quillory::app {

std::string run(const Op& op, const PackageInfo& package) {
  return std::visit(overloaded{
                        [&](const GetAppVersion&) { return package.version.to_string(); },
                        [&](const GetAppName&) { return package.product_name; },
                        [&](const GetBridgeVersion&) { return std::string(kBridgeVersion); },
                    },
                    op);
}

}  // namespace quillory::app
