#include "services/event/event_module.hpp"

#include "base/overloaded.hpp"
#include "bridge/event_emit.hpp"
#include "bridge/op_table.hpp"
#include "base/names.hpp"
#include "bridge/event_scripts.hpp"

namespace quillory::event {
namespace {

std::string read_event_name(const json::Fields& fields) {
  auto name = fields.get<std::string>("event");
  if (!events::is_valid_name(name)) json::fail(std::string(events::kInvalidEventName));
  return name;
}

std::optional<std::string> read_window_label(const json::Fields& fields) {
  auto label = fields.get<std::optional<std::string>>("windowLabel");
  if (label && !events::is_valid_name(*label)) json::fail(std::string(events::kInvalidWindowLabel));
  return label;
}

Outcome listen(const Listen& op, const CallContext& context, const EventDeps& deps) {
  const std::uint64_t id = events::draw_listener_id();
  // The registration is posted before the answer, so the listener is in place when the page's
  // promise resolves.
  run_page_script(deps.loop, context.window,
                  events::listener_registration_script("'" + op.event + "'", std::to_string(id), op.window_label,
                                                       "window['_" + std::to_string(op.handler) + "']"));
  deps.listeners.add(context.window, op.window_label, op.event, id);
  return JsonText{std::to_string(id)};
}

Outcome unlisten(const Unlisten& op, const CallContext& context, const EventDeps& deps) {
  run_page_script(deps.loop, context.window, events::listener_removal_script(op.event, op.event_id));
  deps.listeners.remove(context.window, op.event, op.event_id);
  return JsonText::null();
}

Outcome emit(const Emit& op, const CallContext& context, const EventDeps& deps) {
  // Host-side handlers would run here; this program registers none.
  const std::string payload = op.payload ? json::quote(*op.payload) : std::string("null");
  const events::EventData data{op.event, context.window->label(), payload};
  auto sent = op.window_label ? events::emit_to_label(deps.loop, deps.windows, *op.window_label, data)
                              : events::emit_to_all(deps.loop, deps.windows, data);
  if (!sent) return std::move(sent).error();
  return JsonText::null();
}

}  // namespace

Listen read_op(const json::Value& message, std::type_identity<Listen>) {
  const json::Fields fields(message, "struct EventCmd");
  Listen listen;
  listen.event = read_event_name(fields);
  listen.window_label = read_window_label(fields);
  listen.handler = fields.get<std::uint64_t>("handler");
  return listen;
}

Unlisten read_op(const json::Value& message, std::type_identity<Unlisten>) {
  const json::Fields fields(message, "struct EventCmd");
  Unlisten unlisten;
  unlisten.event = read_event_name(fields);
  unlisten.event_id = fields.get<std::uint64_t>("eventId");
  return unlisten;
}

Emit read_op(const json::Value& message, std::type_identity<Emit>) {
  const json::Fields fields(message, "struct EventCmd");
  Emit emit;
  emit.event = read_event_name(fields);
  emit.window_label = read_window_label(fields);
  emit.payload = fields.get<std::optional<std::string>>("payload");
  return emit;
}

namespace {

constexpr OpTable<Op, 3> kOps{{
    op<Op, Listen>("listen"),
    op<Op, Unlisten>("unlisten"),
    op<Op, Emit>("emit"),
}};
static_assert(kOps.covers_variant());

}  // namespace

Op read_op(const json::Value& message) {
  return kOps.read(message, "cmd", "internally tagged enum EventCmd");
}

Outcome run(const Op& op, const CallContext& context, const EventDeps& deps) {
  return std::visit(overloaded{
                        [&](const Listen& o) { return listen(o, context, deps); },
                        [&](const Unlisten& o) { return unlisten(o, context, deps); },
                        [&](const Emit& o) { return emit(o, context, deps); },
                    },
                    op);
}

ModuleEntry module(EventDeps deps) {
  return {kName, typed_module([](const json::Value& message) { return read_op(message); },
                              [deps](Op op, const CallContext& context) { return run(op, context, deps); })};
}

}  // namespace quillory::event
