// The native events of a GtkWebWindow, sent to pages as window events. GTK has no single
// signal for each of them; the closest ones are used and repeats of an unchanged value are
// dropped, since GTK re-sends geometry on every allocation and configure.
#include "platform/gtk/glib_owned.hpp"
#include "platform/gtk/gtk_window_events.hpp"

#include <string>

#include "platform/gtk/gtk_window_events.hpp"

namespace quillory::gtk {

// Returns Light when GTK has no default settings. Otherwise the theme is Dark if either setting
// says dark: "Adwaita-dark" with prefer-dark off gives Dark, and "Adwaita" with prefer-dark off
// gives Light.
Theme gtk_current_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return Theme::Light;
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  // Takes ownership of the string g_object_get returned so that it is freed. A null name counts as
  // the empty string.
  const GCharPtr owned_name(name);
  const std::string theme_name = owned_name ? owned_name.get() : "";
  // Dark variants of a theme are named after it, "Adwaita-dark" or "Adwaita:dark".
  const bool dark_name = theme_name.ends_with("-dark") || theme_name.ends_with(":dark");
  return prefer_dark || dark_name ? Theme::Dark : Theme::Light;
}

// Every handler gets this object as its user data, which the destructor relies on to disconnect
// them all. sent_theme_ starts at the current theme, so a settings notification that leaves the
// result unchanged sends nothing.
GtkWindowSignals::GtkWindowSignals(GtkWindow* window, WebKitWebView* view, platform::WindowEvents& events,
                                   GtkWindowControl& control)
    : window_(window), view_(view), events_(events), control_(control) {
  g_signal_connect(view_, "size-allocate", G_CALLBACK(&GtkWindowSignals::on_view_size_allocate), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkWindowSignals::on_configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(&GtkWindowSignals::on_focus_change), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&GtkWindowSignals::on_focus_change), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(&GtkWindowSignals::on_scale_factor), this);
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                     G_CALLBACK(&GtkWindowSignals::on_theme_setting), this);
    g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(&GtkWindowSignals::on_theme_setting), this);
  }
  sent_theme_ = gtk_current_theme();
}

// The settings object is shared by the whole process and outlives this object, so without this
// disconnect a later theme notification would reach freed memory.
GtkWindowSignals::~GtkWindowSignals() {
  if (GtkSettings* settings = gtk_settings_get_default()) g_signal_handlers_disconnect_by_data(settings, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
}

// Reads the physical size through the control rather than from the allocation argument. A repeated
// allocation of the same size is dropped. sent_size_ keeps updating after destruction, but no
// event is sent.
void GtkWindowSignals::on_view_size_allocate(GtkWidget*, GdkRectangle*, gpointer self) {
  auto* owner = static_cast<GtkWindowSignals*>(self);
  const platform::PhysicalSize size = owner->control_.inner_size();
  if (owner->sent_size_ == size) return;
  owner->sent_size_ = size;
  if (!owner->destroyed_) owner->events_.on_resized(size);
}

// Returning FALSE lets GTK's own configure handling run. Only a change of the outer position is
// reported.
gboolean GtkWindowSignals::on_configure(GtkWidget*, GdkEvent*, gpointer self) {
  auto* owner = static_cast<GtkWindowSignals*>(self);
  const platform::PhysicalPosition position = owner->control_.outer_position();
  if (owner->sent_position_ != position) {
    owner->sent_position_ = position;
    if (!owner->destroyed_) owner->events_.on_moved(position);
  }
  return FALSE;
}

// Both focus signals share this handler, which tells them apart by the event's in flag.
gboolean GtkWindowSignals::on_focus_change(GtkWidget*, GdkEvent* event, gpointer self) {
  auto* owner = static_cast<GtkWindowSignals*>(self);
  if (!owner->destroyed_) owner->events_.on_focus_changed(event->focus_change.in != 0);
  return FALSE;
}

// Not deduplicated, because the property notification already means the scale changed. The current
// inner size is sent along with the new scale.
void GtkWindowSignals::on_scale_factor(GObject*, GParamSpec*, gpointer self) {
  auto* owner = static_cast<GtkWindowSignals*>(self);
  const platform::PhysicalSize size = owner->control_.inner_size();
  if (!owner->destroyed_) owner->events_.on_scale_changed(owner->control_.scale_factor(), size);
}

// Both theme settings notify here. A change of theme name that keeps the same light or dark result
// sends nothing.
void GtkWindowSignals::on_theme_setting(GObject*, GParamSpec*, gpointer self) {
  auto* owner = static_cast<GtkWindowSignals*>(self);
  const Theme theme = gtk_current_theme();
  if (owner->sent_theme_ == theme) return;
  owner->sent_theme_ = theme;
  if (!owner->destroyed_) owner->events_.on_theme_changed(theme);
}

}  // namespace quillory::gtk
