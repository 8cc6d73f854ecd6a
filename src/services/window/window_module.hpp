#pragma once
// Module "Window": "manage" runs one window command on one window; "createWebview" opens a
// window.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "bridge/module.hpp"
#include "services/window/window_commands.hpp"
#include "core/config.hpp"
#include "bridge/window_factory.hpp"
#include "core/window_registry.hpp"
#include "platform/api/event_loop.hpp"

namespace quillory::window {

inline constexpr std::string_view kInvalidWindowLabels =
    "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";

struct Manage {
  std::optional<std::string> label;  // absent or empty: the calling window
  Command command;
};
struct CreateWebview {
  WindowConfig options;
};
using Op = std::variant<Manage, CreateWebview>;

// Throws json::ReadError.
Op read_op(const json::Value& message);
Command read_command(const json::Value& command);
WindowConfig read_window_config(const json::Value& options);
// An absolute URL (it starts with a scheme and ":") is external; anything else is a path
// inside the application.
WindowUrl window_url_from_text(std::string_view text);

// Empty when the icon's pixels match its size, otherwise the refusal ("invalid icon: ...").
std::optional<Error> check_icon(const platform::Icon& icon);

inline constexpr std::string_view kName = "Window";

struct WindowDeps {
  platform::EventLoop& loop;
  WindowRegistry& windows;
  WindowFactory& factory;
};

// Task pool only: getters wait for the UI thread.
Outcome run(Op op, const CallContext& context, const WindowDeps& deps);

ModuleEntry module(WindowDeps deps);

}  // namespace quillory::window
