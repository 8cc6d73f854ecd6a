/*
 * Shows native file pickers and message boxes for a web window. pick configures a
 * GtkFileChooserNative from the request: its action, title, filters, starting folder and proposed
 * name. It then hands the chooser to a PickerSession, which lives on the heap until the chooser
 * answers or the owner window is destroyed. The session then calls done once, with the chosen
 * paths or with nullopt. Message boxes go straight to show_message_box along with the owner's
 * native window.
 */
#include "platform/gtk/gtk_dialogs.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gtk_modality.hpp"
#include "platform/gtk/gtk_web_window.hpp"

namespace quillory::gtk {
namespace {

using Picked = std::optional<std::vector<std::string>>;

// UI thread. The native window of a web window still on screen, or null.
GtkWindow* owner_window(platform::WebWindow& owner) {
  // A window from another implementation, or one that is already destroyed, gives null, and the
  // dialog then opens without a parent.
  auto* window = dynamic_cast<GtkWebWindow*>(&owner);
  return window != nullptr && !window->destroyed() ? window->gtk_window() : nullptr;
}

// One picker on screen. It owns the chooser and deletes itself once it has answered.
class PickerSession {
 public:
  // Takes over the caller's reference to the chooser; the destructor drops it.
  PickerSession(GtkFileChooserNative* chooser, GtkWindow* owner, platform::Dialogs::PickDone done)
      : chooser_(chooser), owner_(owner), done_(std::move(done)) {
    g_signal_connect(chooser_, "response", G_CALLBACK(&PickerSession::on_response), this);
    if (owner_ != nullptr) {
      // The handler id is kept so the destructor can disconnect from an owner that outlives the
      // session.
      owner_destroyed_ = g_signal_connect(owner_, "destroy", G_CALLBACK(&PickerSession::on_owner_destroyed), this);
    }
  }

  void show() { gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser_)); }

 private:
  ~PickerSession() {
    if (owner_destroyed_ != 0) g_signal_handler_disconnect(owner_, owner_destroyed_);
    g_signal_handlers_disconnect_by_data(chooser_, this);
    g_object_unref(chooser_);
  }

  // Answers and goes; the chooser may still be inside its own signal, which GTK allows.
  void finish(Picked picked) {
    // done is moved into a local before delete this, because the member is destroyed with the
    // object; calling it afterwards means nothing it does can reach the deleted session.
    auto done = std::move(done_);
    delete this;
    done(std::move(picked));
  }

  Picked picked_paths() const {
    // The caller owns the returned list and its strings, which is why it is freed with
    // g_slist_free_full and g_free.
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser_));
    std::vector<std::string> paths;
    for (GSList* item = names; item != nullptr; item = item->next) {
      paths.emplace_back(static_cast<const char*>(item->data));
    }
    g_slist_free_full(names, g_free);
    return paths;
  }

  static void on_response(GtkNativeDialog*, gint response, gpointer data) {
    auto* session = static_cast<PickerSession*>(data);
    // Any response other than accept, including a dismissed dialog, is reported as a cancel with
    // nullopt.
    session->finish(response == GTK_RESPONSE_ACCEPT ? session->picked_paths() : std::nullopt);
  }

  // The window the picker belongs to is going: the picker goes too, as a cancel.
  static void on_owner_destroyed(GtkWidget*, gpointer data) {
    auto* session = static_cast<PickerSession*>(data);
    // The chooser is hidden before the session deletes itself and drops its reference to it.
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(session->chooser_));
    session->finish(std::nullopt);
  }

  GtkFileChooserNative* chooser_;
  GtkWindow* owner_;
  // This stays 0 when there is no owner, and the destructor then skips the disconnect.
  gulong owner_destroyed_ = 0;
  platform::Dialogs::PickDone done_;
};

GtkFileChooserAction chooser_action(platform::PickerKind kind) {
  switch (kind) {
    case platform::PickerKind::OpenFile: return GTK_FILE_CHOOSER_ACTION_OPEN;
    case platform::PickerKind::OpenFolder: return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case platform::PickerKind::Save: return GTK_FILE_CHOOSER_ACTION_SAVE;
  }
  // Reached only for a value outside the three enumerators.
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

std::string default_title(const platform::FilePicker& picker) {
  switch (picker.kind) {
    case platform::PickerKind::OpenFile: return picker.multiple ? "Open Files" : "Open File";
    case platform::PickerKind::OpenFolder: return picker.multiple ? "Select Folders" : "Select Folder";
    case platform::PickerKind::Save: return "Save File";
  }
  return {};
}

void add_filters(GtkFileChooser* chooser, const std::vector<platform::FileFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* entry = gtk_file_filter_new();
    gtk_file_filter_set_name(entry, filter.name.c_str());
    for (const auto& pattern : filter.patterns) gtk_file_filter_add_pattern(entry, pattern.c_str());
    // The chooser takes the floating reference; the first filter added is the one selected.
    gtk_file_chooser_add_filter(chooser, entry);
  }
}

void apply_location(GtkFileChooser* chooser, const platform::FilePicker& picker) {
  // The folder is set first, because the OpenFile branch below reads the current folder back to
  // build the path.
  if (picker.folder) gtk_file_chooser_set_current_folder(chooser, picker.folder->c_str());
  if (!picker.file_name) return;
  if (picker.kind == platform::PickerKind::Save) {
    gtk_file_chooser_set_current_name(chooser, picker.file_name->c_str());
  } else if (picker.kind == platform::PickerKind::OpenFile) {
    // An open picker has no name field: the proposed file is selected when it is there.
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    // When the chooser reports no current folder, nothing is selected and there is nothing to
    // free.
    if (folder != nullptr) {
      gchar* path = g_build_filename(folder, picker.file_name->c_str(), nullptr);
      if (g_file_test(path, G_FILE_TEST_IS_REGULAR)) gtk_file_chooser_select_filename(chooser, path);
      g_free(path);
      g_free(folder);
    }
  }
}

}  // namespace

void GtkDialogs::pick(platform::WebWindow& owner, const platform::FilePicker& picker, PickDone done) {
  GtkWindow* parent = owner_window(owner);
  keep_modality_to_owner(parent);
  // A title from the caller replaces the default; for example, OpenFile with multiple set and no
  // title gets "Open Files".
  const std::string title = picker.title.value_or(default_title(picker));
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title.c_str(), parent, chooser_action(picker.kind), nullptr, nullptr);
  auto* file_chooser = GTK_FILE_CHOOSER(chooser);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_local_only(file_chooser, TRUE);
  // Multiple selection is applied only to the open kinds; a save picker always names a single
  // file.
  if (picker.kind != platform::PickerKind::Save) gtk_file_chooser_set_select_multiple(file_chooser, picker.multiple);
  // Save pickers ask before replacing an existing file.
  if (picker.kind == platform::PickerKind::Save) gtk_file_chooser_set_do_overwrite_confirmation(file_chooser, TRUE);
  add_filters(file_chooser, picker.filters);
  apply_location(file_chooser, picker);
  (new PickerSession(chooser, parent, std::move(done)))->show();
}

void GtkDialogs::show_message(platform::WebWindow& owner, const platform::MessageBox& box, MessageDone done) {
  // Without a live native owner the message box is shown free-standing.
  show_message_box(owner_window(owner), box, std::move(done));
}

}  // namespace quillory::gtk
