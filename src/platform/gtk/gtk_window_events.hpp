#pragma once
// How GTK windows reach the host with their window events: the shared state of the running
// host, which holds the window registry, the page listeners and the scopes that drops widen.
#include <memory>
#include <string_view>

#include "host/config.hpp"
#include "host/shared_state.hpp"
#include "host/window.hpp"
#include "platform/event_loop.hpp"
#include "platform/web_window.hpp"

namespace quillory::gtk {

// Any thread. The state window events are sent through; until it is set they go nowhere.
void set_window_event_state(std::shared_ptr<SharedState> state);
// Any thread. Null before `set_window_event_state`.
std::shared_ptr<SharedState> window_event_state();

// UI thread. The handle of the live window whose native window is `native`; null when none is.
WindowHandle handle_of(const SharedState& state, const platform::WebWindow& native);

// UI thread. Sends a native event of `native` to the pages that listen for it.
void send_window_event(platform::EventLoop& loop, const platform::WebWindow& native, std::string_view event,
                       std::string_view payload_json);

// UI thread. The desktop's theme as GTK's settings state it.
Theme gtk_current_theme();

}  // namespace quillory::gtk
