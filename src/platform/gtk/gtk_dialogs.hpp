#pragma once
// The desktop's dialogs on GTK: file pickers through GtkFileChooserNative (the desktop portal
// where GTK uses one, its own chooser otherwise) and GTK message boxes. Each is shown
// asynchronously on the UI thread, modal to its owner window only.
#include <gtk/gtk.h>

#include <functional>

#include "platform/api/dialogs.hpp"

namespace quillory::gtk {

// UI thread. Shows a message box modal to `owner` (no owner: a free-standing box) and calls
// `done` once with the answer; see platform::Dialogs::show_message.
void show_message_box(GtkWindow* owner, const platform::MessageBox& box, std::function<void(bool accepted)> done);

class GtkDialogs final : public platform::Dialogs {
 public:
  void pick(platform::WebWindow& owner, const platform::FilePicker& picker, PickDone done) override;
  void show_message(platform::WebWindow& owner, const platform::MessageBox& box, MessageDone done) override;
};

}  // namespace quillory::gtk
