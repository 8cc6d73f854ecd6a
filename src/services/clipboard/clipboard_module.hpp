#pragma once
// Module "Clipboard": plain text on the desktop's clipboard, through the UI thread.
#include <string>
#include <string_view>
#include <variant>

#include "bridge/module.hpp"
#include "platform/api/clipboard.hpp"
#include "platform/api/event_loop.hpp"

namespace quillory::clipboard {

struct WriteText {
  std::string text;
};
struct ReadText {};
using Op = std::variant<WriteText, ReadText>;

// Throws json::ReadError.
Op read_op(const json::Value& message);

inline constexpr std::string_view kName = "Clipboard";

struct ClipboardDeps {
  platform::EventLoop& loop;
  platform::Clipboard& clipboard;  // UI thread
};

// Task pool only: waits for the UI thread.
Outcome run(const Op& op, const ClipboardDeps& deps);

ModuleEntry module(ClipboardDeps deps);

}  // namespace quillory::clipboard
