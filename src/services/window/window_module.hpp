#pragma once
// Module "Window" on the bridge.
#include "bridge/module.hpp"
#include "services/window/window_ops.hpp"

namespace quillory::window {

inline constexpr std::string_view kName = "Window";

// Throws json::ReadError.
Op read_op(const json::Value& message);
Command read_command(const json::Value& command);
WindowConfig read_window_config(const json::Value& options);
// An absolute URL (it starts with a scheme and ":") is external; anything else is a path
// inside the application.
WindowUrl window_url_from_text(std::string_view text);

// Task pool only: getters wait for the UI thread.
Outcome run(Op op, const CallContext& context, const WindowDeps& deps);

ModuleEntry module(WindowDeps deps);

}  // namespace quillory::window
