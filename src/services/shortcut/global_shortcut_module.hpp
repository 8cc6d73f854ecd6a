#pragma once
// Module "GlobalShortcut": system-wide key combinations whose presses call back into the page
// that registered them. All registry work happens on the UI thread; the tasks parse first, so a
// text that does not parse is refused before anything is sent there.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/module.hpp"
#include "platform/api/event_loop.hpp"
#include "services/shortcut/shortcut_registry.hpp"

namespace quillory::global_shortcut {

struct Register {
  std::string shortcut;
  std::uint64_t handler = 0;  // callback id of the page's lasting handler
};
struct RegisterAll {
  std::vector<std::string> shortcuts;
  std::uint64_t handler = 0;
};
struct Unregister {
  std::string shortcut;
};
struct UnregisterAll {};
struct IsRegistered {
  std::string shortcut;
};
using Op = std::variant<Register, RegisterAll, Unregister, UnregisterAll, IsRegistered>;

// Throws json::ReadError.
Op read_op(const json::Value& message);

inline constexpr std::string_view kName = "GlobalShortcut";

struct ShortcutDeps {
  platform::EventLoop& loop;
  ShortcutRegistry& registry;  // UI thread
};

// The handler a registration stores: calls the page's callback `handler` in `window` with the
// registered text, through the answer script, on every press. A closed window hears nothing.
ShortcutHandler page_handler(platform::EventLoop& loop, const WindowHandle& window, std::uint64_t handler);

// Task pool only: waits for the UI thread.
Outcome run(const Op& op, const CallContext& context, const ShortcutDeps& deps);

ModuleEntry module(ShortcutDeps deps);

}  // namespace quillory::global_shortcut
