#include <algorithm>
#include <string>
#include <string_view>

#include "platform/gtk/gtk_dialogs.hpp"
#include "platform/gtk/gtk_modality.hpp"

namespace quillory::gtk {
namespace {

// Longer texts go into a scrolled, read-only text view, and past the second limit they are
// cut: laying out a megabyte of text would hold up the UI thread for seconds and make a box
// taller than any screen. Pango's line breaking slows down badly on long runs without a break
// opportunity, so such runs get invisible ones.
constexpr std::size_t kPlainTextLimit = 2000;
constexpr std::size_t kShownTextLimit = 64 * 1024;
constexpr std::size_t kLongestUnbrokenRun = 80;
constexpr int kScrolledTextWidth = 480;
constexpr int kScrolledTextHeight = 320;
constexpr std::string_view kZeroWidthSpace = "\u200b";

struct MessageSession {
  platform::MessageButtons buttons;
  std::function<void(bool)> done;
  bool answered = false;

  void answer(bool accepted) {
    if (answered) return;
    answered = true;
    auto call = std::move(done);
    call(accepted);
  }
};

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// The text as GTK can show it: NULs dropped, cut at a character boundary past the limit, long
// unbroken runs given break opportunities.
std::string shown_text(std::string_view message) {
  std::string text;
  text.reserve(std::min(message.size(), kShownTextLimit) + 64);
  std::size_t run = 0;
  for (std::size_t at = 0; at < message.size(); ++at) {
    const char c = message[at];
    if (c == '\0') continue;
    if (!is_continuation_byte(c)) {
      if (text.size() >= kShownTextLimit) {
        text += "\u2026";
        break;
      }
      if (run >= kLongestUnbrokenRun) {
        text += kZeroWidthSpace;
        run = 0;
      }
    }
    text.push_back(c);
    run = is_blank(c) ? 0 : run + 1;
  }
  return text;
}

GtkMessageType message_type(platform::MessageKind kind) {
  switch (kind) {
    case platform::MessageKind::Info: return GTK_MESSAGE_INFO;
    case platform::MessageKind::Warning: return GTK_MESSAGE_WARNING;
    case platform::MessageKind::Error: return GTK_MESSAGE_ERROR;
  }
  return GTK_MESSAGE_INFO;
}

GtkButtonsType buttons_type(platform::MessageButtons buttons) {
  switch (buttons) {
    case platform::MessageButtons::Ok: return GTK_BUTTONS_OK;
    case platform::MessageButtons::YesNo: return GTK_BUTTONS_YES_NO;
    case platform::MessageButtons::OkCancel: return GTK_BUTTONS_OK_CANCEL;
  }
  return GTK_BUTTONS_OK;
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* session = static_cast<MessageSession*>(data);
  if (session->buttons == platform::MessageButtons::YesNo) {
    // Yes and No are the only ways out of this box.
    if (response != GTK_RESPONSE_YES && response != GTK_RESPONSE_NO) return;
    session->answer(response == GTK_RESPONSE_YES);
  } else {
    session->answer(response == GTK_RESPONSE_OK);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// A box destroyed before it answered went with its owner window.
void on_destroy(GtkWidget*, gpointer data) { static_cast<MessageSession*>(data)->answer(false); }

gboolean keep_open(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

void add_scrolled_text(GtkMessageDialog* dialog, const std::string& text) {
  GtkWidget* view = gtk_text_view_new();
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text.data(),
                           static_cast<gint>(text.size()));
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(scrolled, kScrolledTextWidth, kScrolledTextHeight);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  GtkWidget* area = gtk_message_dialog_get_message_area(dialog);
  gtk_box_pack_start(GTK_BOX(area), scrolled, TRUE, TRUE, 0);
  gtk_widget_show_all(scrolled);
}

}  // namespace

void show_message_box(GtkWindow* owner, const platform::MessageBox& box, std::function<void(bool)> done) {
  const std::string text = shown_text(box.message);
  const bool scrolled = text.size() > kPlainTextLimit;
  keep_modality_to_owner(owner);
  GtkWidget* widget =
      gtk_message_dialog_new(owner, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             message_type(box.kind), buttons_type(box.buttons), "%s", scrolled ? "" : text.c_str());
  auto* dialog = GTK_MESSAGE_DIALOG(widget);
  if (scrolled) add_scrolled_text(dialog, text);
  gtk_window_set_title(GTK_WINDOW(widget), box.title.c_str());
  // The first button answers Return, whatever else in the box could take the keyboard.
  const gint first = box.buttons == platform::MessageButtons::YesNo ? GTK_RESPONSE_YES : GTK_RESPONSE_OK;
  gtk_dialog_set_default_response(GTK_DIALOG(widget), first);
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(widget), first)) {
    gtk_widget_grab_focus(button);
  }

  auto* session = new MessageSession{box.buttons, std::move(done)};
  g_object_set_data_full(G_OBJECT(widget), "quillory-message-session", session,
                         [](gpointer data) { delete static_cast<MessageSession*>(data); });
  g_signal_connect(widget, "response", G_CALLBACK(on_response), session);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), session);
  if (box.buttons == platform::MessageButtons::YesNo) {
    gtk_window_set_deletable(GTK_WINDOW(widget), FALSE);
    g_signal_connect(widget, "delete-event", G_CALLBACK(keep_open), nullptr);
  }
  gtk_window_present(GTK_WINDOW(widget));
}

}  // namespace quillory::gtk
