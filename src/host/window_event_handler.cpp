/*
 * Turns each native window event into a named window event with a JSON payload, handed to
 * emit_window_event with the shared registry and listener lists. File drops also widen the path
 * scopes before the page hears of them.
 */
#include "host/window_event_handler.hpp"

#include <filesystem>
#include <system_error>

#include "bridge/event_emit.hpp"
#include "bridge/window_json.hpp"
#include "json/write.hpp"

namespace quillory {
namespace {

// Builds a JSON array of the paths. A comma goes before each entry but the first, which is known
// once the text is longer than the opening bracket; no paths give "[]".
std::string paths_json(const std::vector<std::string>& paths) {
  std::string text = "[";
  for (const auto& path : paths) {
    if (text.size() > 1) text += ',';
    json::append_string(text, path);
  }
  return text + "]";
}

}  // namespace

void WindowEventHandler::send(const WindowHandle& window, std::string_view event, std::string_view payload_json) {
  events::emit_window_event(loop_, *state_.windows, *state_.listeners, window, event, payload_json);
}

void WindowEventHandler::resized(const WindowHandle& window, const platform::PhysicalSize& inner_size) {
  send(window, events::kResize, window_json::size(inner_size));
}

void WindowEventHandler::moved(const WindowHandle& window, const platform::PhysicalPosition& outer_position) {
  send(window, events::kMove, window_json::position(outer_position));
}

void WindowEventHandler::focus_changed(const WindowHandle& window, bool focused) {
  send(window, focused ? events::kFocus : events::kBlur, "null");
}

void WindowEventHandler::scale_changed(const WindowHandle& window, double scale_factor,
                                       const platform::PhysicalSize& inner_size) {
  send(window, events::kScaleChange, window_json::scale_change(scale_factor, inner_size));
}

void WindowEventHandler::theme_changed(const WindowHandle& window, Theme theme) {
  send(window, events::kThemeChanged, window_json::theme(theme));
}

void WindowEventHandler::files_hovered(const WindowHandle& window, const std::vector<std::string>& paths) {
  send(window, events::kFileDropHover, paths_json(paths));
}

void WindowEventHandler::files_dropped(const WindowHandle& window, const std::vector<std::string>& paths) {
  // The scopes may be unset, in which case the drop is only announced.
  if (state_.scopes) {
    for (const auto& path : paths) {
      // With an error code given, a path whose status cannot be read counts as not a directory and
      // is widened as a file.
      std::error_code error;
      // A failure leaves the scopes as they were; the drop still goes to the page.
      if (std::filesystem::is_directory(path, error)) {
        (void)state_.scopes->widen_with_folder(path, false);
      } else {
        (void)state_.scopes->widen_with_file(path);
      }
    }
  }
  // Sent after the widening, so a page reacting to the drop finds the scopes already widened.
  send(window, events::kFileDrop, paths_json(paths));
}

void WindowEventHandler::drop_cancelled(const WindowHandle& window) {
  send(window, events::kFileDropCancelled, "null");
}

}  // namespace quillory
