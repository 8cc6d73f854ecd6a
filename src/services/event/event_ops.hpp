#pragma once
// The operations of "Event": a page adds and removes its own listeners and emits events to
// other pages.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/error.hpp"
#include "bridge/event_listeners.hpp"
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

struct EventDeps {
  platform::EventLoop& loop;
  WindowRegistry& windows;
  events::ListenerRegistry& listeners;
};

// Any thread (runs on the task pool). "listen" answers the new listener's id.
Result<std::uint64_t> listen(const Listen& op, const WindowHandle& caller, const EventDeps& deps);
Result<Unit> unlisten(const Unlisten& op, const WindowHandle& caller, const EventDeps& deps);
Result<Unit> emit(const Emit& op, const WindowHandle& caller, const EventDeps& deps);

}  // namespace quillory::event
