/*
 * Reads the Dialog bridge messages into five operations and runs each one on a task thread that
 * blocks while the UI thread shows a native picker or message box. Picker results go through
 * answer_pick together with deps.scopes. Message boxes answer a JSON true or false. Each wait is
 * marked with TaskPool::LongWait, and its fallback, no paths or false, is the same answer a cancel
 * gives.
 */
#include "services/dialog/dialog_module.hpp"

#include "base/overloaded.hpp"
#include "bridge/op_table.hpp"
#include "core/task_pool.hpp"
#include "core/ui_wait.hpp"

namespace quillory::dialog {
namespace {

// An absent or null "filters" field means no filters, and any other non-array is rejected through
// fail_type. Each item needs both a name and a list of extensions.
std::vector<FileTypeFilter> read_filters(const json::Fields& options) {
  const json::Value* value = options.find("filters");
  if (value == nullptr || value->is_null()) return {};
  if (value->kind() != json::Value::Kind::Array) json::fail_type(*value, "a sequence");
  std::vector<FileTypeFilter> filters;
  for (const auto& item : value->as_array()) {
    const json::Fields filter(item, "struct DialogFilter");
    filters.push_back({filter.get<std::string>("name"), filter.get<std::vector<std::string>>("extensions")});
  }
  return filters;
}

// A flag that is absent counts as false.
bool read_flag(const json::Fields& fields, std::string_view name) {
  return fields.get<std::optional<bool>>(name).value_or(false);
}

// "message" is required, while title and type are optional. expected names the struct that read
// errors refer to.
MessageArgs read_message_args(const json::Value& message, std::string_view expected) {
  const json::Fields fields(message, expected);
  return {fields.get<std::string>("message"), fields.get<std::optional<std::string>>("title"),
          fields.get<std::optional<std::string>>("type")};
}

}  // namespace

OpenDialog read_op(const json::Value& message, std::type_identity<OpenDialog>) {
  const json::Fields fields(message, "struct variant DialogCmd::OpenDialog");
  // "options" must be present as an object, even though every field inside it is optional.
  const json::Fields options(fields.raw("options"), "struct OpenDialogOptions");
  OpenPickerOptions read;
  read.title = options.get<std::optional<std::string>>("title");
  read.filters = read_filters(options);
  read.multiple = read_flag(options, "multiple");
  read.directory = read_flag(options, "directory");
  read.default_path = options.get<std::optional<std::string>>("defaultPath");
  read.recursive = read_flag(options, "recursive");
  return {std::move(read)};
}
SaveDialog read_op(const json::Value& message, std::type_identity<SaveDialog>) {
  const json::Fields fields(message, "struct variant DialogCmd::SaveDialog");
  // Save options carry only title, filters and default path; they have no multiple, directory or
  // recursive flags.
  const json::Fields options(fields.raw("options"), "struct SaveDialogOptions");
  SavePickerOptions read;
  read.title = options.get<std::optional<std::string>>("title");
  read.filters = read_filters(options);
  read.default_path = options.get<std::optional<std::string>>("defaultPath");
  return {std::move(read)};
}
// The three message operations share one reader and differ only in the struct name here and in the
// buttons chosen in run.
MessageDialog read_op(const json::Value& message, std::type_identity<MessageDialog>) {
  return {read_message_args(message, "struct variant DialogCmd::MessageDialog")};
}
AskDialog read_op(const json::Value& message, std::type_identity<AskDialog>) {
  return {read_message_args(message, "struct variant DialogCmd::AskDialog")};
}
ConfirmDialog read_op(const json::Value& message, std::type_identity<ConfirmDialog>) {
  return {read_message_args(message, "struct variant DialogCmd::ConfirmDialog")};
}

namespace {

constexpr OpTable<Op, 5> kOps{{
    op<Op, OpenDialog>("openDialog"),
    op<Op, SaveDialog>("saveDialog"),
    op<Op, MessageDialog>("messageDialog"),
    op<Op, AskDialog>("askDialog"),
    op<Op, ConfirmDialog>("confirmDialog"),
}};
static_assert(kOps.covers_variant());

using Picked = std::optional<std::vector<std::string>>;

// Shows the picker on the UI thread and waits for it to close. A window that closed before
// its picker could open answers as a cancel.
Picked pick(const DialogDeps& deps, const WindowHandle& window, platform::FilePicker picker) {
  // Stays in effect for the whole time the picker is open.
  const TaskPool::LongWait waiting_on_the_user;
  // std::nullopt is also what a cancelled picker gives, so a wait without an answer reads as a
  // cancel.
  return wait_for_ui<Picked>(deps.loop, std::nullopt,
                             [&dialogs = deps.dialogs, window, picker = std::move(picker)](UiAnswerCallback<Picked> answer) {
                               platform::WebWindow* owner = window->native();
                               if (owner == nullptr) return answer(std::nullopt);
                               // answer is handed to the picker, which calls it when the picker
                               // closes.
                               dialogs.pick(*owner, picker, std::move(answer));
                             });
}

bool ask(const DialogDeps& deps, const WindowHandle& window, platform::MessageBox box) {
  const TaskPool::LongWait waiting_on_the_user;
  return wait_for_ui<bool>(deps.loop, false,
                           [&dialogs = deps.dialogs, window, box = std::move(box)](UiAnswerCallback<bool> answer) {
                             platform::WebWindow* owner = window->native();
                             if (owner == nullptr) return answer(false);
                             // answer is handed to the message box and receives the user's choice
                             // when it closes.
                             dialogs.show_message(*owner, box, std::move(answer));
                           });
}

// Writes the JSON literal true or false.
Outcome boolean(bool value) { return JsonText{value ? "true" : "false"}; }

}  // namespace

Op read_op(const json::Value& message) { return kOps.read(message, "cmd", "internally tagged enum DialogCmd"); }

Outcome run(const Op& op, const CallContext& context, const DialogDeps& deps) {
  // The product name is passed to every message box built below.
  const std::string& product = context.package().product_name;
  const WindowHandle& window = context.window;
  return std::visit(
      overloaded{
          [&](const OpenDialog& o) {
            // Open answers take their shape from the open options, while save answers always use
            // kSaveShape.
            return answer_pick(pick(deps, window, open_picker(o.options)), open_shape(o.options), deps.scopes);
          },
          [&](const SaveDialog& o) {
            return answer_pick(pick(deps, window, save_picker(o.options)), kSaveShape, deps.scopes);
          },
          [&](const MessageDialog& o) {
            // Ok, YesNo and OkCancel are the only differences between the three message
            // operations. false also covers a window that was already closed.
            return boolean(ask(deps, window, message_box(o.args, platform::MessageButtons::Ok, product)));
          },
          [&](const AskDialog& o) {
            return boolean(ask(deps, window, message_box(o.args, platform::MessageButtons::YesNo, product)));
          },
          [&](const ConfirmDialog& o) {
            return boolean(ask(deps, window, message_box(o.args, platform::MessageButtons::OkCancel, product)));
          },
      },
      op);
}

// deps is copied into the run lambda, so the module keeps its own copy of the dependencies.
ModuleEntry module(DialogDeps deps) {
  return {kName, typed_module([](const json::Value& message) { return read_op(message); },
                              [deps](const Op& op, const CallContext& context) { return run(op, context, deps); })};
}

}  // namespace quillory::dialog
