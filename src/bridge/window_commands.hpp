/*
 * Two constant arrays of string views: the window module's two operation names and the commands
 * that "manage" accepts. Nothing here reads or routes them.
 */
#pragma once
// Names of the window module's operations and of the commands of "manage", in the order the
// reader lists them.
#include <array>
#include <string_view>

namespace quillory::window {

inline constexpr std::array<std::string_view, 2> kOperationNames = {"manage", "createWebview"};

// The length is part of the type, so one name too many fails to compile, while one too few would
// leave an empty name at the end. "__toggleMaximize" is an entry of its own, apart from
// "toggleMaximize".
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

}  // namespace quillory::window
