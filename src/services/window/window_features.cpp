/*
 * Gives the feature text that a not-allowed error names when the window reader meets an unknown
 * command name. It does this with a linear search of a fixed table of name and feature pairs.
 */
#include "services/window/window_features.hpp"

#include <array>
#include <utility>

namespace quillory {

std::string_view window_feature_name(std::string_view unknown_name) {
  // Both toggle names map to the maximize and unmaximize pair, since a toggle ends in one or the
  // other.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 28> kFeatures{{
      {"center", "window > center"},
      {"requestUserAttention", "window > requestUserAttention"},
      {"setResizable", "window > setResizable"},
      {"setTitle", "window > setTitle"},
      {"maximize", "window > maximize"},
      {"unmaximize", "window > unmaximize"},
      {"toggleMaximize", "window > maximize and window > unmaximize"},
      {"internalToggleMaximize", "window > maximize and window > unmaximize"},
      {"minimize", "window > minimize"},
      {"unminimize", "window > unminimize"},
      {"show", "window > show"},
      {"hide", "window > hide"},
      {"close", "window > close"},
      {"setDecorations", "window > setDecorations"},
      {"setAlwaysOnTop", "window > setAlwaysOnTop"},
      {"setSize", "window > setSize"},
      {"setMinSize", "window > setMinSize"},
      {"setMaxSize", "window > setMaxSize"},
      {"setPosition", "window > setPosition"},
      {"setFullscreen", "window > setFullscreen"},
      {"setIcon", "window > setIcon"},
      {"setSkipTaskbar", "window > setSkipTaskbar"},
      {"setCursorGrab", "window > setCursorGrab"},
      {"setCursorVisible", "window > setCursorVisible"},
      {"setCursorIcon", "window > setCursorIcon"},
      {"setCursorPosition", "window > setCursorPosition"},
      {"startDragging", "window > startDragging"},
      {"print", "window > print"},
  }};
  // The comparison is exact and case-sensitive, so "Center" or "set_title" finds no entry.
  for (const auto& [name, feature] : kFeatures) {
    if (name == unknown_name) return feature;
  }
  // Any name not in the table, the empty name included, yields the module-wide feature "window".
  return "window";
}

}  // namespace quillory
