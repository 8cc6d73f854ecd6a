/*
 * Reads bridge messages for module "Event" into a Listen, Unlisten or Emit operation and runs it
 * for the calling window. read_op dispatches on the "cmd" field through a three-entry op table,
 * and each typed read_op overload pulls the fields, refusing bad event names and window labels
 * with fixed texts. run hands the operation to listen, unlisten or emit and writes their results
 * as JSON. module binds the reader and runner into the bridge's entry under kName.
 */
#include "services/event/event_module.hpp"

#include "base/overloaded.hpp"
#include "bridge/op_table.hpp"
#include "base/names.hpp"

namespace quillory::event {
namespace {

std::string read_event_name(const json::Fields& fields) {
  auto name = fields.get<std::string>("event");
  // The event name is required, and one that fails events::is_valid_name ends the read with the
  // fixed kInvalidEventName text.
  if (!events::is_valid_name(name)) json::fail(std::string(events::kInvalidEventName));
  return name;
}

std::optional<std::string> read_window_label(const json::Fields& fields) {
  auto label = fields.get<std::optional<std::string>>("windowLabel");
  // An absent windowLabel passes unchecked as none; a present one must pass the same name rule as
  // events but is refused with its own text.
  if (label && !events::is_valid_name(*label)) json::fail(std::string(events::kInvalidWindowLabel));
  return label;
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

// Unlisten reads no window label, only the event name and the listener's id.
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

// The "cmd" value selects the entry, so a message with "cmd": "emit" is read as an Emit.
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
  // Unlisten and Emit answer JSON null on success, and any error passes through unchanged.
  const auto null_or_error = [](Result<Unit> done) -> Outcome {
    if (!done) return std::move(done).error();
    return JsonText::null();
  };
  return std::visit(overloaded{
                        [&](const Listen& o) -> Outcome {
                          auto id = listen(o, context.window, deps);
                          if (!id) return std::move(id).error();
                          // The new listener's id goes back as a bare JSON number, so id 42
                          // becomes the text 42.
                          return JsonText{std::to_string(id.value())};
                        },
                        [&](const Unlisten& o) { return null_or_error(unlisten(o, context.window, deps)); },
                        [&](const Emit& o) { return null_or_error(emit(o, context.window, deps)); },
                    },
                    op);
}

ModuleEntry module(EventDeps deps) {
  // The run lambda copies deps, but EventDeps holds only references, so the loop and both
  // registries must outlive this entry.
  return {kName, typed_module([](const json::Value& message) { return read_op(message); },
                              [deps](Op op, const CallContext& context) { return run(op, context, deps); })};
}

}  // namespace quillory::event
