#pragma once
// The window module's operations and the commands of "manage": names in the order the reader
// lists them, and the typed command a request is read into.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/api/window_control.hpp"

namespace quillory::window {

inline constexpr std::array<std::string_view, 43> kCommandNames = {
    "scaleFactor",      "innerPosition",    "outerPosition",
    "innerSize",        "outerSize",        "isFullscreen",
    "isMaximized",      "isDecorated",      "isResizable",
    "isVisible",        "currentMonitor",   "primaryMonitor",
    "availableMonitors", "theme",           "center",
    "requestUserAttention", "setResizable", "setTitle",
    "maximize",         "unmaximize",       "toggleMaximize",
    "minimize",         "unminimize",       "show",
    "hide",             "close",            "setDecorations",
    "setAlwaysOnTop",   "setSize",          "setMinSize",
    "setMaxSize",       "setPosition",      "setFullscreen",
    "setFocus",         "setIcon",          "setSkipTaskbar",
    "setCursorGrab",    "setCursorVisible", "setCursorIcon",
    "setCursorPosition", "startDragging",   "print",
    "__toggleMaximize"};

// One enumerator per entry of kCommandNames, in the same order.
enum class CommandKind : std::size_t {
  ScaleFactor, InnerPosition, OuterPosition, InnerSize, OuterSize, IsFullscreen, IsMaximized,
  IsDecorated, IsResizable, IsVisible, CurrentMonitor, PrimaryMonitor, AvailableMonitors, Theme,
  Center, RequestUserAttention, SetResizable, SetTitle, Maximize, Unmaximize, ToggleMaximize,
  Minimize, Unminimize, Show, Hide, Close, SetDecorations, SetAlwaysOnTop, SetSize, SetMinSize,
  SetMaxSize, SetPosition, SetFullscreen, SetFocus, SetIcon, SetSkipTaskbar, SetCursorGrab,
  SetCursorVisible, SetCursorIcon, SetCursorPosition, StartDragging, Print, InternalToggleMaximize,
};
static_assert(static_cast<std::size_t>(CommandKind::InternalToggleMaximize) + 1 == kCommandNames.size());

// The command's argument: nothing, or the one type the command takes.
using Payload = std::variant<std::monostate, bool, std::string, std::optional<platform::UserAttention>,
                             platform::Size, std::optional<platform::Size>, platform::Position, platform::Icon,
                             platform::CursorIcon>;

struct Command {
  CommandKind kind = CommandKind::ScaleFactor;
  Payload payload;
};

inline constexpr std::array<std::string_view, 35> kCursorNames = {
    "default",   "crosshair",   "hand",     "arrow",     "move",     "text",       "wait",
    "help",      "progress",    "notallowed", "contextmenu", "cell", "verticaltext", "alias",
    "copy",      "nodrop",      "grab",     "grabbing",  "allscroll", "zoomin",    "zoomout",
    "eresize",   "nresize",     "neresize", "nwresize",  "sresize",  "seresize",   "swresize",
    "wresize",   "ewresize",    "nsresize", "neswresize", "nwseresize", "colresize", "rowresize"};

// Any name, compared in lower case; a name outside the list is the default cursor.
platform::CursorIcon cursor_icon_from_name(std::string_view name);

}  // namespace quillory::window
