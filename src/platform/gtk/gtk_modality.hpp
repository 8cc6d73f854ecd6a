#pragma once
// Modality limited to one window.
#include <gtk/gtk.h>

namespace quillory::gtk {

// UI thread. GTK's modal dialogs block input to every window of their window group, and
// windows without a group of their own share the default one. Giving `owner` a group of its
// own, which the dialogs made transient for it then join, keeps its dialogs modal to it
// alone. Does nothing for a null owner or one that has a group.
inline void keep_modality_to_owner(GtkWindow* owner) {
  if (owner == nullptr || gtk_window_has_group(owner)) return;
  GtkWindowGroup* group = gtk_window_group_new();
  gtk_window_group_add_window(group, owner);
  // The window holds the group from here on.
  g_object_unref(group);
}

}  // namespace quillory::gtk
