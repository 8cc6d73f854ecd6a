#pragma once
// Module "Notification": desktop notifications for the page, which is always allowed to show
// them.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/module.hpp"
#include "platform/api/notifier.hpp"

namespace quillory::notification {

struct Notify {
  std::string title;
  std::string body;                 // empty when the page gave none
  std::optional<std::string> icon;  // the page's icon, shown only when it is an icon-theme name
};
struct RequestPermission {};
struct IsPermissionGranted {};
using Op = std::variant<Notify, RequestPermission, IsPermissionGranted>;

// Throws json::ReadError.
Op read_op(const json::Value& message);

// The notification the desktop is handed for `notify`.
platform::Notification desktop_notification(const Notify& notify);

inline constexpr std::string_view kName = "Notification";

struct NotificationDeps {
  platform::Notifier& notifier;
};

// Any thread. "notification" answers as soon as the notifier has the notification.
Outcome run(const Op& op, const NotificationDeps& deps);

ModuleEntry module(NotificationDeps deps);

}  // namespace quillory::notification
