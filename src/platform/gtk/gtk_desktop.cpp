/*
 * Assembles the desktop services for the host and supplies fallbacks where the caller gave none: a
 * notifier that drops every notification, and a hot-key backend that refuses every registration.
 */
#include "platform/gtk/gtk_desktop.hpp"

#include <glib.h>

namespace quillory::gtk {
namespace {

class SilentNotifier final : public platform::Notifier {
 public:
  void notify(platform::Notification) override {}
};

}  // namespace

GtkDesktop::GtkDesktop(const std::string& product_name, SystemServices services)
    : notifier_(std::move(services.notifier)) {
  g_set_application_name(product_name.c_str());
  if (!notifier_) notifier_ = std::make_shared<SilentNotifier>();
  if (services.open_hot_keys) {
    // The press handler checks shortcuts_ because it could be called before the registry is
    // created at the end of this constructor.
    auto opened = services.open_hot_keys([this](std::uint16_t id) {
      if (shortcuts_) shortcuts_->press(id);
    });
    if (opened) hot_keys_ = std::move(opened).value();
  }
  // Without a display's hot keys every registration is refused rather than silently dead.
  if (!hot_keys_) hot_keys_ = std::make_unique<NoHotKeys>();
  shortcuts_ = std::make_unique<ShortcutRegistry>(*hot_keys_);
}

// The registry is reset before the backend it was built on, so it can still release its hot keys
// through that backend.
GtkDesktop::~GtkDesktop() {
  shortcuts_.reset();
  hot_keys_.reset();
}

DesktopServices GtkDesktop::services() { return {dialogs_, clipboard_, *notifier_, *shortcuts_}; }

}  // namespace quillory::gtk
