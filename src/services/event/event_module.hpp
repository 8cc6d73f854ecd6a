#pragma once
// Module "Event" on the bridge.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "bridge/module.hpp"
#include "services/event/event_ops.hpp"

namespace quillory::event {

// Throws json::ReadError, with the refusal text for a bad event name or window label.
Op read_op(const json::Value& message);

inline constexpr std::string_view kName = "Event";

// Any thread (runs on the task pool).
Outcome run(const Op& op, const CallContext& context, const EventDeps& deps);

ModuleEntry module(EventDeps deps);

}  // namespace quillory::event
