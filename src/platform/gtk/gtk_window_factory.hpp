#pragma once
// Builds the program's windows as GTK windows with WebKit web views.
#include "host/window_lifecycle.hpp"
#include "platform/gtk/gtk_event_loop.hpp"
#include "platform/gtk/web_contexts.hpp"

namespace quillory::gtk {

class GtkWindowFactory final : public NativeWindowFactory {
 public:
  explicit GtkWindowFactory(GtkEventLoop& loop) : loop_(loop) {}

  Result<std::shared_ptr<platform::WebWindow>> create(const PreparedWindow& window,
                                                      std::shared_ptr<platform::WindowEvents> events) override;

 private:
  GtkEventLoop& loop_;
  WebContexts contexts_;
};

}  // namespace quillory::gtk
