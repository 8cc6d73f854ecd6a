#pragma once
// Module "Event": a page adds and removes its own listeners and emits events to other pages.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "bridge/event_listeners.hpp"
#include "bridge/module.hpp"
#include "core/window_registry.hpp"
#include "platform/api/event_loop.hpp"

namespace quillory::event {

struct Listen {
  std::string event;
  std::optional<std::string> window_label;  // none: from any source window
  std::uint64_t handler = 0;                // callback id of the page's handler function
};
struct Unlisten {
  std::string event;
  std::uint64_t event_id = 0;
};
struct Emit {
  std::string event;
  std::optional<std::string> window_label;  // none: every window
  std::optional<std::string> payload;
};
using Op = std::variant<Listen, Unlisten, Emit>;

// Throws json::ReadError, with the refusal text for a bad event name or window label.
Op read_op(const json::Value& message);

inline constexpr std::string_view kName = "Event";

struct EventDeps {
  platform::EventLoop& loop;
  WindowRegistry& windows;
  events::ListenerRegistry& listeners;
};

// Any thread (runs on the task pool).
Outcome run(const Op& op, const CallContext& context, const EventDeps& deps);

ModuleEntry module(EventDeps deps);

}  // namespace quillory::event
