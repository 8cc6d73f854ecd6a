/*
 * App module built on a plain enum. read_op reads the "cmd" tag against kNames and casts the
 * result to Op, run switches on that Op, and module wires both into the bridge.
 */
#include "services/app_module.hpp"

namespace quillory::app {

Op read_op(const json::Value& message) {
  // The value read_tag returns is cast straight to Op, so these names are listed in the enum's
  // order.
  static constexpr std::string_view kNames[] = {"getAppVersion", "getAppName", "getBridgeVersion"};
  return static_cast<Op>(json::read_tag(message, "cmd", kNames, "internally tagged enum AppCmd"));
}

std::string run(Op op, const PackageInfo& package) {
  switch (op) {
    case Op::GetAppVersion: return package.version.to_string();
    case Op::GetAppName: return package.product_name;
    case Op::GetBridgeVersion: return std::string(kBridgeVersion);
  }
  // Reached only for a value outside the three enumerators, and answers with empty text.
  return {};
}

ModuleEntry module() {
  return {"App", typed_module(read_op, [](Op op, const CallContext& context) -> Outcome {
            return JsonText{json::quote(run(op, context.package()))};
          })};
}

}  // namespace quillory::app
