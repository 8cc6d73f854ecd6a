/*
 * Turns a Window message into an Op by reading its tags and fields, and registers the module
 * "Window". Its handler ignores the Op and context and answers every call with a runtime error.
 */
#include "services/window_module.hpp"

#include "bridge/window_commands.hpp"

namespace quillory::window {

Op read_op(const json::Value& message) {
  const auto operation = json::read_tag(message, "cmd", kOperationNames, "internally tagged enum WindowCmd");
  const json::Fields fields(message, "struct WindowCmd");
  const json::Fields data(fields.raw("data"), "struct WindowData");
  // Tag index 1 of kOperationNames selects webview creation; every other index falls through to
  // Manage.
  if (operation == 1) return CreateWebview{data.raw("options")};
  Manage manage;
  manage.label = data.get<std::optional<std::string>>("label");
  const json::Value& command = data.raw("cmd");
  manage.command = json::read_tag(command, "type", kCommandNames, "adjacently tagged enum WindowManagerCmd");
  // A command without "payload" leaves manage.payload default-constructed.
  if (const json::Value* payload = command.find("payload")) manage.payload = *payload;
  return manage;
}

ModuleEntry module() {
  return {"Window", typed_module(read_op, [](Op, const CallContext&) -> Outcome {
            return Error(ErrorKind::Runtime, "window commands are not available in this build");
          })};
}

}  // namespace quillory::window
