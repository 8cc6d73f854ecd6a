#include "platform/gtk/gtk_window_factory.hpp"

#include "platform/gtk/gtk_web_window.hpp"

namespace quillory::gtk {
namespace {

gboolean delete_window(gpointer window) {
  delete static_cast<GtkWebWindow*>(window);
  return G_SOURCE_REMOVE;
}

// The last owner of a window may be any thread, and on the UI thread it may be a handler of the
// window's own signals; the window is therefore always released later, on the UI thread. When
// the main loop has ended for good the window simply goes with the process.
void release_later(GtkWebWindow* window) {
  g_idle_add_full(G_PRIORITY_DEFAULT, &delete_window, window, nullptr);
}

}  // namespace

Result<std::shared_ptr<platform::WebWindow>> GtkWindowFactory::create(const PreparedWindow& window,
                                                                      std::shared_ptr<platform::WindowEvents> events) {
  auto created = GtkWebWindow::create(window, std::move(events), loop_, contexts_);
  if (!created) return std::move(created).error();
  return std::shared_ptr<platform::WebWindow>(std::shared_ptr<GtkWebWindow>(created.value().release(), &release_later));
}

}  // namespace quillory::gtk
