#include "platform/gtk/toolkit_clipboard.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace quillory::gtk {

void ToolkitClipboard::write_text(const std::string& text) {
  // GTK measures the text in a gint; a page cannot post a message anywhere near that long.
  const auto length = static_cast<gint>(std::min<std::size_t>(text.size(), std::numeric_limits<gint>::max()));
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(), length);
}

void ToolkitClipboard::read_text(ReadDone done) {
  // GTK asks the selection's owner for text in the forms it knows and hands over UTF-8, or
  // nothing when the owner offers no text.
  gtk_clipboard_request_text(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
      [](GtkClipboard*, const gchar* text, gpointer data) {
        std::unique_ptr<ReadDone> done(static_cast<ReadDone*>(data));
        (*done)(text != nullptr ? std::optional<std::string>(text) : std::nullopt);
      },
      new ReadDone(std::move(done)));
}

}  // namespace quillory::gtk
