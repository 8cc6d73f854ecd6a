#pragma once
// Desktop notifications.
#include <string>

namespace quillory::platform {

struct Notification {
  std::string title;
  std::string body;  // plain text, possibly empty
  std::string icon;  // an icon-theme name, or empty
  friend bool operator==(const Notification&, const Notification&) = default;
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Any thread. Hands the notification to the desktop and returns before it is shown; a
  // desktop without a notification service drops it without a word.
  virtual void notify(Notification notification) = 0;
};

}  // namespace quillory::platform
