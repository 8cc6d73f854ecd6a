// The host's own drop handling for a web view whose window takes dropped files: WebKit's drag
// destination is replaced, pages get the paths as events, and dropped paths widen the scopes.
#include <string>

#include "platform/gtk/glib_owned.hpp"
#include "platform/gtk/gtk_file_drop.hpp"

namespace quillory::gtk {
namespace {

constexpr const char* kUriList = "text/uri-list";

bool offers_uri_list(GdkDragContext* context) {
  const GdkAtom uri_list = gdk_atom_intern_static_string(kUriList);
  for (GList* item = gdk_drag_context_list_targets(context); item != nullptr; item = item->next) {
    if (GDK_POINTER_TO_ATOM(item->data) == uri_list) return true;
  }
  return false;
}

// Only local files make paths; other addresses in the list are left out.
std::vector<std::string> dropped_paths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  const GStrvPtr uris(gtk_selection_data_get_uris(data));
  if (!uris) return paths;
  for (gchar** uri = uris.get(); *uri != nullptr; ++uri) {
    if (const GCharPtr path{g_filename_from_uri(*uri, nullptr, nullptr)}) paths.emplace_back(path.get());
  }
  return paths;
}

}  // namespace

GtkFileDrop::GtkFileDrop(WebKitWebView* view_widget, platform::WindowEvents& events)
    : view_(view_widget), events_(events) {
  GtkWidget* view = GTK_WIDGET(view_);
  // Only file lists are taken; anything else dragged over the page is declined.
  const GtkTargetEntry targets[] = {{const_cast<gchar*>(kUriList), 0, 0}};
  gtk_drag_dest_set(view, static_cast<GtkDestDefaults>(0), targets, 1, GDK_ACTION_COPY);
  g_signal_connect(view, "drag-motion", G_CALLBACK(&GtkFileDrop::on_drag_motion), this);
  g_signal_connect(view, "drag-leave", G_CALLBACK(&GtkFileDrop::on_drag_leave), this);
  g_signal_connect(view, "drag-drop", G_CALLBACK(&GtkFileDrop::on_drag_drop), this);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(&GtkFileDrop::on_drag_data), this);
}

GtkFileDrop::~GtkFileDrop() {
  if (drag_cancel_source_ != 0) g_source_remove(drag_cancel_source_);
  g_signal_handlers_disconnect_by_data(view_, this);
}

gboolean GtkFileDrop::on_drag_motion(GtkWidget* widget, GdkDragContext* context, int, int, guint time,
                                      gpointer self) {
  auto* owner = static_cast<GtkFileDrop*>(self);
  // Returning TRUE keeps WebKit's own handler from seeing the drag.
  if (!offers_uri_list(context)) {
    gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
    return TRUE;
  }
  if (owner->drag_cancel_source_ != 0) {
    // Still the same drag: the leave before this motion was only a crossing inside the view.
    g_source_remove(owner->drag_cancel_source_);
    owner->drag_cancel_source_ = 0;
  }
  if (!owner->drag_inside_) {
    owner->drag_inside_ = true;
    owner->drag_paths_.clear();
    owner->drag_data_requested_ = true;
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
  }
  // Until the list has arrived the drag is taken on trust; a list without local files is not.
  const bool takes = owner->drag_data_requested_ || !owner->drag_paths_.empty();
  gdk_drag_status(context, takes ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0), time);
  return TRUE;
}

void GtkFileDrop::on_drag_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer self) {
  auto* owner = static_cast<GtkFileDrop*>(self);
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK sends a leave right before every drop as well; only a leave that no drop follows
  // within the same event is a cancelled drag.
  if (owner->drag_inside_ && owner->drag_cancel_source_ == 0) {
    owner->drag_cancel_source_ = g_idle_add(&GtkFileDrop::on_drag_cancel_check, owner);
  }
}

gboolean GtkFileDrop::on_drag_cancel_check(gpointer self) {
  auto* owner = static_cast<GtkFileDrop*>(self);
  owner->drag_cancel_source_ = 0;
  if (owner->drag_inside_ && !owner->drag_dropping_) {
    owner->drag_inside_ = false;
    owner->drag_paths_.clear();
    owner->events_.on_drop_cancelled();
  }
  return G_SOURCE_REMOVE;
}

gboolean GtkFileDrop::on_drag_drop(GtkWidget* widget, GdkDragContext* context, int, int, guint time,
                                    gpointer self) {
  auto* owner = static_cast<GtkFileDrop*>(self);
  if (!offers_uri_list(context)) {
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
  }
  owner->drag_dropping_ = true;
  owner->drag_data_requested_ = true;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
  return TRUE;
}

void GtkFileDrop::on_drag_data(GtkWidget* widget, GdkDragContext* context, int, int, GtkSelectionData* data,
                                guint, guint time, gpointer self) {
  auto* owner = static_cast<GtkFileDrop*>(self);
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  if (!owner->drag_data_requested_) return;
  owner->drag_data_requested_ = false;
  std::vector<std::string> paths = dropped_paths(data);
  if (!owner->drag_dropping_) {
    owner->drag_paths_ = paths;
    owner->events_.on_files_hovered(paths);
    return;
  }
  owner->drag_dropping_ = false;
  owner->drag_inside_ = false;
  owner->drag_paths_.clear();
  // Addresses that are not local files make no drop: like any other dragged data, they are declined.
  if (paths.empty()) {
    owner->events_.on_files_dropped({});
    gtk_drag_finish(context, FALSE, FALSE, time);
    return;
  }
  owner->events_.on_files_dropped(std::move(paths));
  gtk_drag_finish(context, TRUE, FALSE, time);
}

}  // namespace quillory::gtk
