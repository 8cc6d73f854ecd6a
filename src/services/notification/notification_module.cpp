/*
 * Turns page messages tagged by "cmd" into one of three notification operations and runs them.
 * read_op finds the tag in kOps, whose per-type read_op overloads pull out the fields. run hands a
 * Notify to the notifier after reducing its icon to an icon-theme name, and answers both
 * permission questions with fixed values. module binds the two into a ModuleEntry that holds its
 * own copy of the deps.
 */
#include "services/notification/notification_module.hpp"

#include "base/overloaded.hpp"
#include "bridge/op_table.hpp"
#include "services/notification/desktop_notification.hpp"

namespace quillory::notification {

Notify read_op(const json::Value& message, std::type_identity<Notify>) {
  const json::Fields fields(message, "struct variant NotificationCmd::Notification");
  // Title, body and icon sit under "options", not at the top level. Only title is required, and a
  // missing body becomes the empty string.
  const json::Fields options(fields.raw("options"), "struct NotificationOptions");
  return {options.get<std::string>("title"), options.get<std::optional<std::string>>("body").value_or(""),
          options.get<std::optional<std::string>>("icon")};
}
RequestPermission read_op(const json::Value&, std::type_identity<RequestPermission>) { return {}; }
IsPermissionGranted read_op(const json::Value&, std::type_identity<IsPermissionGranted>) { return {}; }

namespace {

// Each string is the "cmd" tag the page sends. The static_assert after the table stops the build
// when covers_variant() reports false.
constexpr OpTable<Op, 3> kOps{{
    op<Op, Notify>("notification"),
    op<Op, RequestPermission>("requestNotificationPermission"),
    op<Op, IsPermissionGranted>("isNotificationPermissionGranted"),
}};
static_assert(kOps.covers_variant());

}  // namespace

Op read_op(const json::Value& message) {
  return kOps.read(message, "cmd", "internally tagged enum NotificationCmd");
}

platform::Notification desktop_notification(const Notify& notify) {
  // An icon that is absent or not a plain theme name reaches the desktop as an empty string.
  return {notify.title, notify.body, notify.icon ? notification_icon_name(*notify.icon) : std::string()};
}

Outcome run(const Op& op, const NotificationDeps& deps) {
  return std::visit(overloaded{
                        [&](const Notify& o) -> Outcome {
                          // The page hears back before the desktop has shown anything.
                          deps.notifier.notify(desktop_notification(o));
                          // The answer is a JSON null, whatever the notifier later does.
                          return JsonText::null();
                        },
                        [](const RequestPermission&) -> Outcome { return JsonText{"\"granted\""}; },
                        [](const IsPermissionGranted&) -> Outcome { return JsonText{"true"}; },
                    },
                    op);
}

ModuleEntry module(NotificationDeps deps) {
  return {kName, typed_module([](const json::Value& message) { return read_op(message); },
                              [deps](const Op& op, const CallContext&) { return run(op, deps); })};
}

}  // namespace quillory::notification
