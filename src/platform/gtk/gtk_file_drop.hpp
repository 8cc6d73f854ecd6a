#pragma once
// The host's own drop handling for a web view whose window takes dropped files: WebKit's drag
// destination is replaced and the dragged local paths are reported to the host.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/api/web_window.hpp"

namespace quillory::gtk {

class GtkFileDrop {
 public:
  // UI thread. The view and `events` outlive this object.
  GtkFileDrop(WebKitWebView* view, platform::WindowEvents& events);
  ~GtkFileDrop();
  GtkFileDrop(const GtkFileDrop&) = delete;
  GtkFileDrop& operator=(const GtkFileDrop&) = delete;

 private:
  static gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time, gpointer self);
  static void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer self);
  static gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time, gpointer self);
  static void on_drag_data(GtkWidget* widget, GdkDragContext* context, int x, int y, GtkSelectionData* data,
                           guint info, guint time, gpointer self);
  static gboolean on_drag_cancel_check(gpointer self);

  WebKitWebView* view_;
  platform::WindowEvents& events_;
  bool drag_inside_ = false;
  bool drag_dropping_ = false;
  bool drag_data_requested_ = false;
  guint drag_cancel_source_ = 0;
  std::vector<std::string> drag_paths_;
};

}  // namespace quillory::gtk
