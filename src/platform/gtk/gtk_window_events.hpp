#pragma once
// The native events of one GTK window, reported to the host: size, position, focus, scale and
// theme. GTK has no single signal for each of them; the closest ones are used and repeats of an
// unchanged value are dropped, since GTK re-sends geometry on every allocation and configure.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>

#include "platform/api/theme.hpp"
#include "platform/api/web_window.hpp"
#include "platform/gtk/gtk_window_control.hpp"

namespace quillory::gtk {

// UI thread. The desktop's theme as GTK's settings state it.
Theme gtk_current_theme();

class GtkWindowSignals {
 public:
  // Connects to the widgets' signals; the widgets, `events` and `control` outlive this object.
  GtkWindowSignals(GtkWindow* window, WebKitWebView* view, platform::WindowEvents& events,
                   GtkWindowControl& control);
  ~GtkWindowSignals();
  GtkWindowSignals(const GtkWindowSignals&) = delete;
  GtkWindowSignals& operator=(const GtkWindowSignals&) = delete;

  // The native window is gone; nothing is reported after this.
  void mark_destroyed() { destroyed_ = true; }

 private:
  static void on_view_size_allocate(GtkWidget* widget, GdkRectangle* allocation, gpointer self);
  static gboolean on_configure(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_focus_change(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_scale_factor(GObject* object, GParamSpec* pspec, gpointer self);
  static void on_theme_setting(GObject* object, GParamSpec* pspec, gpointer self);

  GtkWindow* window_;
  WebKitWebView* view_;
  platform::WindowEvents& events_;
  GtkWindowControl& control_;
  bool destroyed_ = false;
  // Last values reported, so an unchanged geometry is not announced again.
  std::optional<platform::PhysicalSize> sent_size_;
  std::optional<platform::PhysicalPosition> sent_position_;
  std::optional<Theme> sent_theme_;
};

}  // namespace quillory::gtk
