/*
 * Sends one desktop notification through a chain of three asynchronous session-bus steps: get the
 * bus connection, ask the notification service for its capabilities, then call Notify. A
 * heap-allocated Delivery carries the app name, the notification, the completion callback and the
 * connection through the chain. Each callback takes the Delivery back from its raw user-data
 * pointer and either finishes it or releases it into the next call, so one step owns it at a time.
 * Every path through the chain ends in a single finish: false when any step fails, and true once
 * Notify answers.
 */
#include "platform/linux/dbus_notifier.hpp"

#include <gio/gio.h>

#include <memory>
#include <string_view>
#include <utility>

#include "platform/gtk/g_object_ptr.hpp"
#include "platform/gtk/glib_owned.hpp"
#include "services/notification/desktop_notification.hpp"

namespace quillory::platform {
namespace {

using gtk::GCharPtr;
using gtk::GErrorPtr;
using gtk::GVariantPtr;

// Well-known bus name, object path and interface of the freedesktop notification service. The bus
// name and interface are the same string.
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// One notification on its way; owned by whichever callback runs next.
struct Delivery {
  std::string app_name;
  DesktopNotification notification;
  DbusNotifier::Done done;
  // Empty until on_bus stores the session bus connection. GetCapabilities and Notify are both
  // called on it.
  gtk::GObjectPtr<GDBusConnection> connection;

  // An empty done is allowed and is simply skipped; notify's default argument gives one.
  void finish(bool shown) {
    if (done) done(shown);
  }
};

using DeliveryPtr = std::unique_ptr<Delivery>;

// Last step. Wrapping the pointer frees the Delivery when this returns, and shown is true exactly
// when Notify produced a reply, whose notification id is not read.
void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
  DeliveryPtr delivery(static_cast<Delivery*>(data));
  // A failed call's error is dropped: the page was answered long ago and nobody else reads it.
  GError* error = nullptr;
  const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
  const GErrorPtr failure(error);
  delivery->finish(reply != nullptr);
}

// D-Bus strings must be UTF-8; invalid sequences become U+FFFD rather than failing the call.
std::string valid_utf8(const std::string& text) {
  // Text that is already valid is returned unchanged as a plain copy.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  // The repaired buffer belongs to GLib and is freed by GCharPtr, after its contents are copied
  // into the returned string.
  const GCharPtr repaired(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  return repaired.get();
}

// Builds the Notify arguments and hands the Delivery to on_notified by releasing it into the call.
// reads_markup comes from GetCapabilities.
void send_notify(DeliveryPtr delivery, bool reads_markup) {
  const auto& n = delivery->notification;
  const std::string app_name = valid_utf8(delivery->app_name);
  const std::string icon = valid_utf8(n.icon);
  const std::string summary = valid_utf8(n.summary);
  // The body is escaped before validation, so the escaped text is also checked for UTF-8.
  const std::string body = valid_utf8(reads_markup ? escape_notification_body(n.body) : n.body);
  // Actions and hints go out as empty arrays.
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // In order: app name, replaces_id 0 (a new notification rather than a replacement), icon,
  // summary, body, actions, hints, and expire timeout -1 (the server's default).
  GVariant* parameters = g_variant_new("(susssasa{sv}i)", app_name.c_str(), 0u, icon.c_str(),
                                       summary.c_str(), body.c_str(), &actions, &hints, -1);
  // Taken before the call because delivery.release() in the same argument list leaves delivery
  // empty, and the order in which arguments are evaluated is unspecified.
  GDBusConnection* connection = delivery->connection.get();
  g_dbus_connection_call(connection, kService, kObjectPath, kInterface, "Notify", parameters,
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notified,
                         delivery.release());
}

// True when any entry of the (as) GetCapabilities reply equals "body-markup". The loop reads every
// entry, and the iterator that g_variant_get allocates is freed afterwards.
bool lists_body_markup(GVariant* reply) {
  GVariantIter* capabilities = nullptr;
  g_variant_get(reply, "(as)", &capabilities);
  bool found = false;
  const gchar* capability = nullptr;
  while (g_variant_iter_loop(capabilities, "&s", &capability)) {
    if (std::string_view(capability) == "body-markup") found = true;
  }
  g_variant_iter_free(capabilities);
  return found;
}

// Second step. If GetCapabilities fails, the delivery ends with false and no Notify is attempted.
void on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
  DeliveryPtr delivery(static_cast<Delivery*>(data));
  GError* error = nullptr;
  const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
  const GErrorPtr failure(error);
  if (!reply) {
    delivery->finish(false);
    return;
  }
  const bool reads_markup = lists_body_markup(reply.get());
  send_notify(std::move(delivery), reads_markup);
}

// First step. The source is not needed because g_bus_get_finish reads everything from the result.
void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  DeliveryPtr delivery(static_cast<Delivery*>(data));
  GError* error = nullptr;
  // The connection is null when the bus cannot be reached, and that case is checked just below.
  delivery->connection = gtk::adopt_object(g_bus_get_finish(result, &error));
  const GErrorPtr failure(error);
  if (!delivery->connection) {
    delivery->finish(false);
    return;
  }
  // Markup in the body is escaped only for a service that reads markup; one that does not
  // would show the escapes.
  GDBusConnection* connection = delivery->connection.get();
  // Called with no parameters; the expected reply type (as) lets GDBus reject a reply of any other
  // shape.
  g_dbus_connection_call(connection, kService, kObjectPath, kInterface, "GetCapabilities", nullptr,
                         G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         on_capabilities, delivery.release());
}

}  // namespace

// Copies app_name_ so that the notifier can be reused, then hands the Delivery to g_bus_get.
// Nothing here frees it, because on_bus takes ownership.
void DbusNotifier::notify(DesktopNotification notification, Done done) const {
  auto delivery =
      std::make_unique<Delivery>(Delivery{app_name_, std::move(notification), std::move(done), {}});
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, delivery.release());
}

}  // namespace quillory::platform
