/*
 * Assembles the Linux system services for the GTK program. One is a hot-key opener that creates
 * X11 hot keys and attaches them to the default main context. The other is a notifier that
 * forwards notifications over D-Bus under the given app name.
 */
#include "platform/linux/linux_services.hpp"

#include <memory>
#include <utility>

#include "platform/linux/dbus_notifier.hpp"
#include "platform/linux/x11_hot_keys.hpp"

namespace quillory::platform {
namespace {

class DesktopNotifier final : public Notifier {
 public:
  explicit DesktopNotifier(std::string app_name) : dbus_(std::move(app_name)) {}

  void notify(Notification notification) override {
    // Title becomes the summary, followed by body and icon in DesktopNotification's field order.
    // No done callback is passed, so whether the notification was shown is never observed.
    dbus_.notify({std::move(notification.title), std::move(notification.body), std::move(notification.icon)});
  }

 private:
  DbusNotifier dbus_;
};

}  // namespace

gtk::SystemServices linux_system_services(std::string app_name) {
  gtk::SystemServices services;
  services.open_hot_keys =
      [](gtk::SystemServices::PressHandler on_press) -> Result<std::unique_ptr<HotKeyBackend>> {
    // Adapts the handler, which takes only an id, to X11HotKeys' handler, which receives the whole
    // HotKey.
    auto opened = X11HotKeys::open([on_press = std::move(on_press)](const HotKey& hot_key) { on_press(hot_key.id); });
    if (!opened) return std::move(opened).error();
    // Attached before the backend is returned, so presses reach on_press from the main loop
    // without a further call.
    opened.value()->attach_to_main_context();
    return std::unique_ptr<HotKeyBackend>(std::move(opened).value());
  };
  services.notifier = std::make_shared<DesktopNotifier>(std::move(app_name));
  return services;
}

}  // namespace quillory::platform
