// The native events of a GtkWebWindow, sent to pages as window events. GTK has no single
// signal for each of them; the closest ones are used and repeats of an unchanged value are
// dropped, since GTK re-sends geometry on every allocation and configure.
#include "platform/gtk/glib_owned.hpp"
#include "platform/gtk/gtk_window_events.hpp"

#include <string>

#include "platform/gtk/gtk_web_window.hpp"

namespace quillory::gtk {

Theme gtk_current_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return Theme::Light;
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  const GCharPtr owned_name(name);
  const std::string theme_name = owned_name ? owned_name.get() : "";
  // Dark variants of a theme are named after it, "Adwaita-dark" or "Adwaita:dark".
  const bool dark_name = theme_name.ends_with("-dark") || theme_name.ends_with(":dark");
  return prefer_dark || dark_name ? Theme::Dark : Theme::Light;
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
  if (!owner->destroyed_) owner->events_->on_resized(size);
}

gboolean GtkWebWindow::on_configure(GtkWidget*, GdkEvent*, gpointer self) {
  auto* owner = static_cast<GtkWebWindow*>(self);
  const platform::PhysicalPosition position = owner->outer_position();
  if (owner->sent_position_ != position) {
    owner->sent_position_ = position;
    if (!owner->destroyed_) owner->events_->on_moved(position);
  }
  return FALSE;
}

gboolean GtkWebWindow::on_focus_change(GtkWidget*, GdkEvent* event, gpointer self) {
  auto* owner = static_cast<GtkWebWindow*>(self);
  if (!owner->destroyed_) owner->events_->on_focus_changed(event->focus_change.in != 0);
  return FALSE;
}

void GtkWebWindow::on_scale_factor(GObject*, GParamSpec*, gpointer self) {
  auto* owner = static_cast<GtkWebWindow*>(self);
  const platform::PhysicalSize size = owner->inner_size();
  if (!owner->destroyed_) owner->events_->on_scale_changed(owner->scale_factor(), size);
}

void GtkWebWindow::on_theme_setting(GObject*, GParamSpec*, gpointer self) {
  auto* owner = static_cast<GtkWebWindow*>(self);
  const Theme theme = gtk_current_theme();
  if (owner->sent_theme_ == theme) return;
  owner->sent_theme_ = theme;
  if (!owner->destroyed_) owner->events_->on_theme_changed(theme);
}

}  // namespace quillory::gtk
