/*
 * Reads Clipboard bridge messages into WriteText or ReadText and runs them on the calling task
 * thread. The clipboard work itself goes to the UI thread through wait_for_ui, which blocks until
 * the UI answers. A write answers null, and a read answers the text as a JSON string, or null when
 * there is none.
 */
#include "services/clipboard/clipboard_module.hpp"

#include <optional>

#include "base/overloaded.hpp"
#include "base/utf8.hpp"
#include "bridge/op_table.hpp"
#include "core/ui_wait.hpp"

namespace quillory::clipboard {

WriteText read_op(const json::Value& message, std::type_identity<WriteText>) {
  const json::Fields fields(message, "struct variant ClipboardCmd::WriteText");
  // The text to write is the required "data" field.
  return {fields.get<std::string>("data")};
}
ReadText read_op(const json::Value&, std::type_identity<ReadText>) { return {}; }

namespace {

constexpr OpTable<Op, 2> kOps{{
    op<Op, WriteText>("writeText"),
    op<Op, ReadText>("readText"),
}};
static_assert(kOps.covers_variant());

using Read = Result<std::optional<std::string>>;

}  // namespace

Op read_op(const json::Value& message) { return kOps.read(message, "cmd", "internally tagged enum ClipboardCmd"); }

Outcome run(const Op& op, const ClipboardDeps& deps) {
  platform::Clipboard& clipboard = deps.clipboard;
  return std::visit(
      overloaded{
          [&](const WriteText& o) -> Outcome {
            // false is the value the wait yields when the UI gives no answer. In that case the
            // write turns into a SendMessage error instead of null.
            const bool written = wait_for_ui<bool>(deps.loop, false, [&clipboard, text = o.text](UiAnswerCallback<bool> done) {
              clipboard.write_text(text);
              done(true);
            });
            if (!written) return Error(ErrorKind::SendMessage);
            return JsonText::null();
          },
          [&](const ReadText&) -> Outcome {
            // The fallback is already a SendMessage error, so a read that never reaches the UI
            // fails the call instead of answering null.
            Read read = wait_for_ui<Read>(deps.loop, Error(ErrorKind::SendMessage), [&clipboard](UiAnswerCallback<Read> done) {
              // The clipboard may answer later, so done is copied into its callback.
              clipboard.read_text([done](std::optional<std::string> text) { done(std::move(text)); });
            });
            if (!read) return std::move(read).error();
            const auto& text = read.value();
            // Text the desktop hands over in a broken encoding counts as no text.
            if (!text || !utf8::is_valid(*text)) return JsonText::null();
            return JsonText{json::quote(*text)};
          },
      },
      op);
}

ModuleEntry module(ClipboardDeps deps) {
  return {kName, typed_module([](const json::Value& message) { return read_op(message); },
                              [deps](const Op& op, const CallContext&) { return run(op, deps); })};
}

}  // namespace quillory::clipboard
