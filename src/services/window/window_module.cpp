/*
 * Wires the window module into the bridge. A message is read into an Op, run against the calling
 * window, and the result is turned into JSON text. Manage returns its command's value as JSON, and
 * CreateWebview returns null on success. Errors from either pass through unchanged. Names the
 * reader does not recognise become not-allowed errors that name a feature.
 */
#include "services/window/window_module.hpp"

#include "base/overloaded.hpp"
#include "bridge/window_json.hpp"
#include "services/window/window_features.hpp"

namespace quillory::window {
namespace {

// Each CommandValue alternative has its own serializer; monostate, the value that setters and
// toggles return, becomes JSON null.
std::string command_value_json(const CommandValue& value) {
  return std::visit(overloaded{
                        [](std::monostate) { return std::string("null"); },
                        [](double factor) { return window_json::number(factor); },
                        [](bool flag) { return window_json::boolean(flag); },
                        [](const platform::PhysicalPosition& p) { return window_json::position(p); },
                        [](const platform::PhysicalSize& s) { return window_json::size(s); },
                        [](const std::optional<platform::Monitor>& m) { return window_json::monitor(m); },
                        [](const std::vector<platform::Monitor>& ms) { return window_json::monitors(ms); },
                        [](Theme theme) { return window_json::theme(theme); },
                    },
                    value);
}

}  // namespace

Outcome run(Op op, const CallContext& context, const WindowDeps& deps) {
  return std::visit(overloaded{
                        [&](Manage& o) -> Outcome {
                          // The command is moved out of the op, since manage takes it by value.
                          auto value = manage(std::move(o), context.window, deps);
                          if (!value) return std::move(value).error();
                          return JsonText{command_value_json(value.value())};
                        },
                        [&](CreateWebview& o) -> Outcome {
                          auto created = create_webview(o, context.window, deps);
                          if (!created) return std::move(created).error();
                          return JsonText::null();
                        },
                    },
                    op);
}
// The run closure captures `deps` by value, so the module entry holds its own WindowDeps for as
// long as the entry lives.
ModuleEntry module(WindowDeps deps) {
  return {kName,
          typed_module([](const json::Value& message) { return read_op(message); },
                       [deps](Op op, const CallContext& context) { return run(std::move(op), context, deps); }),
          [](std::string_view unknown) { return Error::not_allowed(window_feature_name(unknown)); }};
}

}  // namespace quillory::window
