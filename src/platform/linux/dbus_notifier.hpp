#pragma once
// Desktop notifications through the freedesktop notification service on the session bus.
#include <functional>
#include <string>

namespace quillory::platform {

struct DesktopNotification {
  std::string summary;
  std::string body;  // plain text; escaped here when the service reads markup
  std::string icon;  // an icon-theme name, or empty
};

class DbusNotifier {
 public:
  // Told whether the service accepted the notification; a missing service or bus is a quiet
  // false.
  using Done = std::function<void(bool shown)>;

  // `app_name` names the program towards the service (the identifier).
  explicit DbusNotifier(std::string app_name) : app_name_(std::move(app_name)) {}

  // Any thread; returns at once. The exchange with the service runs from the calling thread's
  // default GLib main context (the GTK main loop for threads that push none), which also
  // calls `done`.
  void notify(DesktopNotification notification, Done done = {}) const;

  const std::string& app_name() const { return app_name_; }

 private:
  std::string app_name_;
};

}  // namespace quillory::platform
