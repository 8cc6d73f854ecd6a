/*
 * Maps a cursor name to a CursorIcon by lower-casing its ASCII letters and casting its index in
 * kCursorNames, so CursorIcon's enumerators must follow that list's order.
 */
#include "services/window/window_commands.hpp"

#include <algorithm>

namespace quillory::window {

platform::CursorIcon cursor_icon_from_name(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  for (std::size_t i = 0; i < kCursorNames.size(); ++i) {
    if (kCursorNames[i] == lower) return static_cast<platform::CursorIcon>(i);
  }
  return platform::CursorIcon::Default;
}

}  // namespace quillory::window
