#pragma once
// Sending events to pages: the emission script evaluated in one window, in the windows with a
// label, or in every window. The emission loops hold the window registry's lock while they
// walk it and post, so deliveries to one page keep their order.
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "bridge/event_listeners.hpp"
#include "core/window.hpp"
#include "core/window_registry.hpp"
#include "platform/api/event_loop.hpp"

namespace quillory::events {

// Names of the events the host sends on its own.
inline constexpr std::string_view kResize = "bridge://resize";
inline constexpr std::string_view kMove = "bridge://move";
// kCloseRequested lives beside the listener registry, which decides on it.
inline constexpr std::string_view kDestroyed = "bridge://destroyed";
inline constexpr std::string_view kFocus = "bridge://focus";
inline constexpr std::string_view kBlur = "bridge://blur";
inline constexpr std::string_view kScaleChange = "bridge://scale-change";
inline constexpr std::string_view kFileDropHover = "bridge://file-drop-hover";
inline constexpr std::string_view kFileDrop = "bridge://file-drop";
inline constexpr std::string_view kFileDropCancelled = "bridge://file-drop-cancelled";
inline constexpr std::string_view kThemeChanged = "bridge://theme-changed";
inline constexpr std::string_view kWindowCreated = "bridge://window-created";

// One event on its way to pages. `payload_json` is compact JSON text.
struct EventData {
  std::string_view event;
  std::optional<std::string> source;  // label of the source window, none for host notices
  std::string_view payload_json = "null";
};

// Any thread. The returned error is the first delivery that could not be handed to the UI
// thread; `run_page_script` cannot report one today, so these succeed once every script is
// handed over.
Result<Unit> emit_to_window(platform::EventLoop& loop, const WindowHandle& window, const EventData& data);
Result<Unit> emit_to_label(platform::EventLoop& loop, const WindowRegistry& windows, std::string_view label,
                           const EventData& data);
Result<Unit> emit_to_all(platform::EventLoop& loop, const WindowRegistry& windows, const EventData& data);

// Any thread (the UI thread in practice). A native event of `source`: goes, with `source` as
// source window, to every window whose page listens for it without a source filter or with
// `source`'s label as filter.
void emit_window_event(platform::EventLoop& loop, const WindowRegistry& windows, const ListenerRegistry& listeners,
                       const WindowHandle& source, std::string_view event, std::string_view payload_json);

// UI thread. A close request for `window`: sends "bridge://close-requested" as a window event
// and returns true when the window should now be destroyed, false when its page holds the
// close back (it listens for close requests with the window's own label as filter).
bool handle_close_request(platform::EventLoop& loop, const WindowRegistry& windows,
                          const ListenerRegistry& listeners, const WindowHandle& window);

// Any thread. "bridge://window-created" {label} with no source, to every window but the new one,
// whether or not it listens.
void emit_window_created(platform::EventLoop& loop, const WindowRegistry& windows, std::string_view new_label);

}  // namespace quillory::events
