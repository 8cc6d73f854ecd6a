/*
 * Turns events into delivery scripts and posts them to pages with run_page_script. Each sender
 * builds its script text once and reuses it for every window that the registry walk selects, so
 * all recipients get identical text. Only window events and close requests ask the listener
 * registry; the emit_to functions and the created-window notice do not.
 */
#include "bridge/event_emit.hpp"

#include "bridge/event_scripts.hpp"
#include "json/write.hpp"

namespace quillory::events {
namespace {

std::string script_for(const EventData& data) {
  return emission_script(data.event, data.source, data.payload_json);
}

}  // namespace

Result<Unit> emit_to_window(platform::EventLoop& loop, const WindowHandle& window, const EventData& data) {
  run_page_script(loop, window, script_for(data));
  return Unit{};
}

Result<Unit> emit_to_label(platform::EventLoop& loop, const WindowRegistry& windows, std::string_view label,
                           const EventData& data) {
  const std::string script = script_for(data);
  // Matches on the label at delivery time, so every registered window carrying `label` gets the
  // script, and none does when no window has it.
  windows.for_each([&](const WindowHandle& window) {
    if (window->label() == label) run_page_script(loop, window, script);
  });
  return Unit{};
}

Result<Unit> emit_to_all(platform::EventLoop& loop, const WindowRegistry& windows, const EventData& data) {
  const std::string script = script_for(data);
  windows.for_each([&](const WindowHandle& window) { run_page_script(loop, window, script); });
  return Unit{};
}

void emit_window_event(platform::EventLoop& loop, const WindowRegistry& windows, const ListenerRegistry& listeners,
                       const WindowHandle& source, std::string_view event, std::string_view payload_json) {
  // Copied once, because listens takes a std::string.
  const std::string name(event);
  const std::string script = emission_script(event, source->label(), payload_json);
  windows.for_each([&](const WindowHandle& window) {
    if (listeners.listens(window, name, source->label())) run_page_script(loop, window, script);
  });
}

bool handle_close_request(platform::EventLoop& loop, const WindowRegistry& windows,
                          const ListenerRegistry& listeners, const WindowHandle& window) {
  // Decided on the listeners the page had when the close was asked for, before the event goes out.
  const bool held_back = listeners.holds_close_request(window);
  // The closing window's own page is among the recipients when it listens, so a page that holds
  // the close back still gets the request it must act on.
  emit_window_event(loop, windows, listeners, window, kCloseRequested, "null");
  // Example: a page listening for close requests filtered on its own label "main" makes held_back
  // true, so this returns false and the window stays open.
  return !held_back;
}

void emit_window_created(platform::EventLoop& loop, const WindowRegistry& windows, std::string_view new_label) {
  std::string payload = "{\"label\":";
  json::append_string(payload, new_label);
  payload += "}";
  const std::string script = emission_script(kWindowCreated, std::nullopt, payload);
  windows.for_each([&](const WindowHandle& window) {
    // Compared by label, so any window already carrying the new label is skipped too.
    if (window->label() != new_label) run_page_script(loop, window, script);
  });
}

}  // namespace quillory::events
