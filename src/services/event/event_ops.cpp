#include "services/event/event_ops.hpp"

#include "bridge/event_emit.hpp"
#include "bridge/event_scripts.hpp"
#include "json/write.hpp"

namespace quillory::event {

Result<std::uint64_t> listen(const Listen& op, const WindowHandle& caller, const EventDeps& deps) {
  const std::uint64_t id = events::draw_listener_id();
  // The registration is posted before the answer, so the listener is in place when the page's
  // promise resolves.
  run_page_script(deps.loop, caller,
                  events::listener_registration_script("'" + op.event + "'", std::to_string(id), op.window_label,
                                                       "window['_" + std::to_string(op.handler) + "']"));
  deps.listeners.add(caller, op.window_label, op.event, id);
  return id;
}

Result<Unit> unlisten(const Unlisten& op, const WindowHandle& caller, const EventDeps& deps) {
  run_page_script(deps.loop, caller, events::listener_removal_script(op.event, op.event_id));
  deps.listeners.remove(caller, op.event, op.event_id);
  return Unit{};
}

Result<Unit> emit(const Emit& op, const WindowHandle& caller, const EventDeps& deps) {
  // Host-side handlers would run here; this program registers none.
  const std::string payload = op.payload ? json::quote(*op.payload) : std::string("null");
  const events::EventData data{op.event, caller->label(), payload};
  auto sent = op.window_label ? events::emit_to_label(deps.loop, deps.windows, *op.window_label, data)
                              : events::emit_to_all(deps.loop, deps.windows, data);
  if (!sent) return std::move(sent).error();
  return Unit{};
}

}  // namespace quillory::event
