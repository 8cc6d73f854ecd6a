/*
 * Registers the App bridge module. A table maps the "cmd" tag to one of three operations that take
 * no arguments. Each call runs its operation against the caller's package info and answers with
 * the result as a JSON string.
 */
#include "services/app/app_module.hpp"

#include "bridge/op_table.hpp"

namespace quillory::app {

// The operations take no arguments: the tag alone names them.
template <class T>
Op read_op(const json::Value&, std::type_identity<T>) {
  return T{};
}

namespace {

constexpr OpTable<Op, 3> kOps{{
    op<Op, GetAppVersion>("getAppVersion"),
    op<Op, GetAppName>("getAppName"),
    op<Op, GetBridgeVersion>("getBridgeVersion"),
}};
static_assert(kOps.covers_variant());

}  // namespace

Op read_op(const json::Value& message) { return kOps.read(message, "cmd", "internally tagged enum AppCmd"); }

ModuleEntry module() {
  return {kName, typed_module([](const json::Value& message) { return read_op(message); },
                              [](Op op, const CallContext& context) -> Outcome {
                                // Every operation answers with text, so the result is always
                                // quoted into a JSON string rather than passed on as raw JSON.
                                return JsonText{json::quote(run(op, context.package()))};
                              })};
}

}  // namespace quillory::app
