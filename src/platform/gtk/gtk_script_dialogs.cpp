/*
 * Shows the web view's alert and confirm dialogs as the program's message boxes, owned by the
 * view's toplevel window; the box's answer sets the confirm result and closes the engine's dialog.
 */
#include "platform/gtk/gtk_script_dialogs.hpp"

#include <string>

#include "platform/gtk/gtk_dialogs.hpp"

namespace quillory::gtk {
namespace {

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // FALSE leaves prompts and the leave-page question to the engine's own handling.
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // A view not yet placed in a window has a non-window top widget, so the box gets no owner.
  GtkWindow* owner = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  const char* name = g_get_application_name();
  platform::MessageBox box{name != nullptr ? name : "", webkit_script_dialog_get_message(dialog),
                           platform::MessageKind::Info,
                           type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? platform::MessageButtons::OkCancel
                                                                : platform::MessageButtons::Ok};
  // The engine waits for the dialog to be closed; it stays ours until then.
  webkit_script_dialog_ref(dialog);
  show_message_box(owner, box, [dialog, type](bool accepted) {
    // Close comes before unref, while the reference taken above still keeps the dialog alive.
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, accepted);
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  });
  return TRUE;
}

}  // namespace

void show_script_dialogs_as_message_boxes(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace quillory::gtk
