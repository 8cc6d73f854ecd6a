#pragma once
// The operations of "Window": "manage" runs one window command on one window; "createWebview"
// opens a window.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "bridge/window_factory.hpp"
#include "core/config.hpp"
#include "core/window_registry.hpp"
#include "platform/api/event_loop.hpp"
#include "services/window/window_commands.hpp"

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

struct WindowDeps {
  platform::EventLoop& loop;
  WindowRegistry& windows;
  WindowFactory& factory;
};

// What a command answers: nothing (setters), or the value a getter read.
using CommandValue = std::variant<std::monostate, double, bool, platform::PhysicalPosition, platform::PhysicalSize,
                                  std::optional<platform::Monitor>, std::vector<platform::Monitor>, Theme>;

// Task pool only: getters wait for the UI thread. `caller` is the window whose page asked.
Result<CommandValue> manage(Manage manage, const WindowHandle& caller, const WindowDeps& deps);
Result<Unit> create_webview(const CreateWebview& create, const WindowHandle& caller, const WindowDeps& deps);

// Empty when the icon's pixels match its size, otherwise the refusal ("invalid icon: ...").
std::optional<Error> check_icon(const platform::Icon& icon);

}  // namespace quillory::window
