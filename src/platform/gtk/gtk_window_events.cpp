// The native events of a GtkWebWindow, sent to pages as window events. GTK has no single
// signal for each of them; the closest ones are used and repeats of an unchanged value are
// dropped, since GTK re-sends geometry on every allocation and configure.
#include "platform/gtk/gtk_window_events.hpp"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "bridge/event_emit.hpp"
#include "bridge/event_listeners.hpp"
#include "host/window_registry.hpp"
#include "platform/gtk/gtk_web_window.hpp"

namespace quillory::gtk {
namespace {

std::mutex state_mutex;
std::shared_ptr<SharedState> event_state;

std::string size_json(const platform::PhysicalSize& size) {
  return "{\"width\":" + std::to_string(size.width) + ",\"height\":" + std::to_string(size.height) + "}";
}

std::string number_json(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

void set_window_event_state(std::shared_ptr<SharedState> state) {
  std::lock_guard lock(state_mutex);
  event_state = std::move(state);
}

std::shared_ptr<SharedState> window_event_state() {
  std::lock_guard lock(state_mutex);
  return event_state;
}

WindowHandle handle_of(const SharedState& state, const platform::WebWindow& native) {
  auto registry = state.get<WindowRegistry>();
  if (!registry) return nullptr;
  WindowHandle found;
  registry->for_each([&](const WindowHandle& window) {
    if (window->native() == &native) found = window;
  });
  return found;
}

void send_window_event(platform::EventLoop& loop, const platform::WebWindow& native, std::string_view event,
                       std::string_view payload_json) {
  auto state = window_event_state();
  if (!state) return;
  auto registry = state->get<WindowRegistry>();
  auto window = handle_of(*state, native);
  if (!registry || !window) return;
  events::emit_window_event(loop, *registry, *events::listener_registry(*state), window, event, payload_json);
}

Theme gtk_current_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return Theme::Light;
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  const std::string theme_name = name != nullptr ? name : "";
  g_free(name);
  // Dark variants of a theme are named after it, "Adwaita-dark" or "Adwaita:dark".
  const bool dark_name = theme_name.ends_with("-dark") || theme_name.ends_with(":dark");
  return prefer_dark || dark_name ? Theme::Dark : Theme::Light;
}

void GtkWebWindow::send_event(std::string_view event, std::string_view payload_json) const {
  if (destroyed_) return;
  send_window_event(loop_, *this, event, payload_json);
}

void GtkWebWindow::connect_window_events() {
  GtkWidget* window = GTK_WIDGET(window_.get());
  g_signal_connect(view_.get(), "size-allocate", G_CALLBACK(&GtkWebWindow::on_view_size_allocate), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(&GtkWebWindow::on_configure), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(&GtkWebWindow::on_focus_change), this);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(&GtkWebWindow::on_focus_change), this);
  g_signal_connect(window, "notify::scale-factor", G_CALLBACK(&GtkWebWindow::on_scale_factor), this);
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                     G_CALLBACK(&GtkWebWindow::on_theme_setting), this);
    g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(&GtkWebWindow::on_theme_setting), this);
  }
  sent_theme_ = gtk_current_theme();
}

void GtkWebWindow::disconnect_window_events() {
  // The settings object outlives every window; the others go with this window's widgets.
  if (GtkSettings* settings = gtk_settings_get_default()) g_signal_handlers_disconnect_by_data(settings, this);
  if (drag_cancel_source_ != 0) {
    g_source_remove(drag_cancel_source_);
    drag_cancel_source_ = 0;
  }
}

void GtkWebWindow::on_view_size_allocate(GtkWidget*, GdkRectangle*, gpointer self) {
  auto* owner = static_cast<GtkWebWindow*>(self);
  const platform::PhysicalSize size = owner->inner_size();
  if (owner->sent_size_ == size) return;
  owner->sent_size_ = size;
  owner->send_event(events::kResize, size_json(size));
}

gboolean GtkWebWindow::on_configure(GtkWidget*, GdkEvent*, gpointer self) {
  auto* owner = static_cast<GtkWebWindow*>(self);
  const platform::PhysicalPosition position = owner->outer_position();
  if (owner->sent_position_ != position) {
    owner->sent_position_ = position;
    owner->send_event(events::kMove,
                      "{\"x\":" + std::to_string(position.x) + ",\"y\":" + std::to_string(position.y) + "}");
  }
  return FALSE;
}

gboolean GtkWebWindow::on_focus_change(GtkWidget*, GdkEvent* event, gpointer self) {
  auto* owner = static_cast<GtkWebWindow*>(self);
  owner->send_event(event->focus_change.in ? events::kFocus : events::kBlur, "null");
  return FALSE;
}

void GtkWebWindow::on_scale_factor(GObject*, GParamSpec*, gpointer self) {
  auto* owner = static_cast<GtkWebWindow*>(self);
  const platform::PhysicalSize size = owner->inner_size();
  owner->send_event(events::kScaleChange,
                    "{\"scaleFactor\":" + number_json(owner->scale_factor()) + ",\"size\":" + size_json(size) + "}");
}

void GtkWebWindow::on_theme_setting(GObject*, GParamSpec*, gpointer self) {
  auto* owner = static_cast<GtkWebWindow*>(self);
  const Theme theme = gtk_current_theme();
  if (owner->sent_theme_ == theme) return;
  owner->sent_theme_ = theme;
  owner->send_event(events::kThemeChanged, theme == Theme::Dark ? "\"dark\"" : "\"light\"");
}

}  // namespace quillory::gtk
