// Notifications against a mock notification service (python3-dbusmock) on a private session
// bus. ctest runs this under `dbus-run-session`; elsewhere every test is skipped, so that the
// desktop's own notification service is never replaced.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/g_object_ptr.hpp"
#include "platform/linux/dbus_notifier.hpp"

namespace quillory::testing {
namespace {

// One Notify call as the mock recorded it, reduced to the string arguments the tests compare.
struct ReceivedNotification {
  std::string app_name, icon, summary, body;
};

class DbusNotifierTest : public ::testing::Test {
 protected:
  // A test never runs unless the variable is set, so the desktop's own notification service is
  // never replaced. The connection opened here is the one every helper below uses.
  void SetUp() override {
    if (std::getenv("QUILLORY_TEST_PRIVATE_BUS") == nullptr) {
      GTEST_SKIP() << "needs the private session bus that ctest starts";
    }
    GError* error = nullptr;
    bus_ = gtk::adopt_object(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    ASSERT_TRUE(bus_) << error->message;
  }

  void TearDown() override {
    if (!mock_) return;
    // The process is reaped before the name watch runs, so a stopped mock cannot still own the
    // name for the next test.
    g_subprocess_force_exit(mock_.get());
    g_subprocess_wait(mock_.get(), nullptr, nullptr);
    // The next test starts from a bus where the name has no owner.
    wait_for_owner(false);
  }

  // Spins the default main context until the owner state of the notification name equals `owned`.
  // GIO always reports the current state first through one of the two callbacks, so the wait also
  // ends when the name is already in the wanted state. `wait` lives on the stack, so the watch is
  // removed before returning.
  void wait_for_owner(bool owned) {
    struct Wait {
      bool wanted, done = false;
    } wait{owned};
    const guint watch = g_bus_watch_name_on_connection(
        bus_.get(), "org.freedesktop.Notifications", G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
          auto* w = static_cast<Wait*>(data);
          if (w->wanted) w->done = true;
        },
        [](GDBusConnection*, const gchar*, gpointer data) {
          auto* w = static_cast<Wait*>(data);
          if (!w->wanted) w->done = true;
        },
        &wait, nullptr);
    while (!wait.done) g_main_context_iteration(nullptr, TRUE);
    g_bus_unwatch_name(watch);
  }

  // Starts the mock service and waits until it owns its name.
  void start_service(const char* capabilities = nullptr) {
    // Runs the notification_daemon template of dbusmock with the configured interpreter. Without
    // -p the template keeps its default capabilities.
    std::vector<const char*> argv = {QUILLORY_DBUSMOCK_PYTHON, "-m", "dbusmock", "--template",
                                     "notification_daemon"};
    std::string parameters;
    if (capabilities != nullptr) {
      // For example, "body" gives {"capabilities": "body"}. `parameters` is declared outside the
      // if so that the pointer pushed into argv stays valid until g_subprocess_newv has run.
      parameters = std::string("{\"capabilities\": \"") + capabilities + "\"}";
      argv.push_back("-p");
      argv.push_back(parameters.c_str());
    }
    // g_subprocess_newv needs a null-terminated argument vector.
    argv.push_back(nullptr);
    GError* error = nullptr;
    mock_ = gtk::adopt_object(g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_NONE, &error));
    ASSERT_TRUE(mock_) << error->message;
    wait_for_owner(true);
  }

  // The notifier answers through its callback only while the main context runs, so this loop turns
  // that answer into a return value.
  bool notify(const platform::DbusNotifier& notifier, platform::DesktopNotification notification) {
    std::optional<bool> shown;
    notifier.notify(std::move(notification), [&](bool s) { shown = s; });
    while (!shown) g_main_context_iteration(nullptr, TRUE);
    return *shown;
  }

  std::vector<ReceivedNotification> received() {
    GError* error = nullptr;
    // GetMethodCalls on the mock interface returns every Notify call recorded so far, each as a
    // timestamp and its arguments boxed in variants.
    GVariant* reply = g_dbus_connection_call_sync(
        bus_.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.DBus.Mock", "GetMethodCalls", g_variant_new("(s)", "Notify"),
        G_VARIANT_TYPE("(a(tav))"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    // On failure an empty list is returned, so the callers' size assertions fail instead of the
    // code reading a null reply.
    EXPECT_NE(reply, nullptr) << error->message;
    std::vector<ReceivedNotification> calls;
    if (reply == nullptr) return calls;
    GVariant* list = g_variant_get_child_value(reply, 0);
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
      GVariant* call = g_variant_get_child_value(list, i);
      GVariant* args = g_variant_get_child_value(call, 1);
      auto text = [&](gsize at) {
        GVariant* boxed = g_variant_get_child_value(args, at);
        GVariant* value = g_variant_get_variant(boxed);
        std::string s = g_variant_get_string(value, nullptr);
        g_variant_unref(value);
        g_variant_unref(boxed);
        return s;
      };
      // In the Notify signature, 0 is the app name, 2 the icon, 3 the summary and 4 the body.
      // Index 1, the id to replace, is skipped.
      calls.push_back({text(0), text(2), text(3), text(4)});
      g_variant_unref(args);
      g_variant_unref(call);
    }
    g_variant_unref(list);
    g_variant_unref(reply);
    return calls;
  }

  gtk::GObjectPtr<GDBusConnection> bus_;
  gtk::GObjectPtr<GSubprocess> mock_;
};

TEST_F(DbusNotifierTest, ServiceReceivesAppNameSummaryIconAndEscapedBody) {
  start_service();
  const platform::DbusNotifier notifier("com.tarvel.member");
  EXPECT_TRUE(
      notify(notifier,
             {.summary = "a<b & \"c\"", .body = "x < y & <b>z</b>", .icon = "dialog-information"}));
  EXPECT_TRUE(notify(notifier, {.summary = "Second", .body = "", .icon = ""}));
  const auto calls = received();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].app_name, "com.tarvel.member");
  EXPECT_EQ(calls[0].summary, "a<b & \"c\"");
  // With the template's default capabilities the body is sent as markup, so "<", "&" and ">"
  // become entities. The summary at 289 arrives unchanged.
  EXPECT_EQ(calls[0].body, "x &lt; y &amp; &lt;b&gt;z&lt;/b&gt;");
  EXPECT_EQ(calls[0].icon, "dialog-information");
  EXPECT_EQ(calls[1].summary, "Second");
  EXPECT_EQ(calls[1].body, "");
}

TEST_F(DbusNotifierTest, ServiceWithoutMarkupGetsThePlainBody) {
  // A capability list of only "body" means the service reads no markup, so the body is sent
  // unescaped.
  start_service("body");
  const platform::DbusNotifier notifier("com.tarvel.member");
  EXPECT_TRUE(notify(notifier, {.summary = "Hi", .body = "x < y & z", .icon = ""}));
  const auto calls = received();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].body, "x < y & z");
}

TEST_F(DbusNotifierTest, InvalidUtf8ArrivesRepaired) {
  start_service();
  const platform::DbusNotifier notifier("com.tarvel.member");
  const char raw[] = "bad \xff and \0 nul";
  // Building from a length keeps the embedded NUL that a C-string constructor would stop at. Both
  // \xff and \0 arrive as U+FFFD, which is EF BF BD.
  const std::string broken(raw, sizeof raw - 1);
  EXPECT_TRUE(notify(notifier, {.summary = broken, .body = broken, .icon = ""}));
  const auto calls = received();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].summary, "bad \xEF\xBF\xBD and \xEF\xBF\xBD nul");
  EXPECT_EQ(calls[0].body, "bad \xEF\xBF\xBD and \xEF\xBF\xBD nul");
}

TEST_F(DbusNotifierTest, MissingServiceEndsQuietly) {
  const platform::DbusNotifier notifier("com.tarvel.member");
  // No service is started, and the previous TearDown waited until the name had no owner, so the
  // callback reports false.
  EXPECT_FALSE(notify(notifier, {.summary = "Nobody listens", .body = "", .icon = ""}));
}

TEST_F(DbusNotifierTest, NotifyReturnsBeforeTheServiceAnswers) {
  start_service();
  const platform::DbusNotifier notifier("com.tarvel.member");
  int answered = 0;
  // All five calls are queued before the main context runs once.
  for (int i = 0; i < 5; ++i)
    notifier.notify({.summary = "n", .body = "", .icon = ""}, [&](bool) { ++answered; });
  // Nothing is answered until the main context runs.
  EXPECT_EQ(answered, 0);
  while (answered < 5) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(received().size(), 5u);
}

}  // namespace
}  // namespace quillory::testing
