/*
 * Tests how WindowLifecycle opens windows through a native factory, keeps them in the registry,
 * passes on what their native windows report, and tears them down. FakeFactory stands in for the
 * platform: it makes headless windows and keeps, by label, each window and the WindowEvents object
 * the lifecycle handed it. A test can then replay native events and read the scripts each page
 * received. The Lifecycle fixture records the web messages and exit requests the lifecycle
 * forwards. The WindowEvents fixture adds a real event handler and page listeners, to check which
 * page events the native changes become.
 */
#include "host/window_lifecycle.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "host/shared_state.hpp"
#include "platform/headless/headless.hpp"

namespace quillory {
namespace {

// Builds headless windows and keeps what each one reports through.
class FakeFactory : public NativeWindowFactory {
 public:
  // Stores the window and its event sink under the window's label; a second window with the same
  // label replaces both entries.
  Result<std::shared_ptr<platform::WebWindow>> create(const PreparedWindow& window,
                                                      std::shared_ptr<platform::WindowEvents> events) override {
    auto native = std::make_shared<platform::HeadlessWindow>();
    natives[window.settings.label] = native;
    reports[window.settings.label] = std::move(events);
    // Handed back as the platform interface, while the test keeps the headless type to read its
    // scripts.
    return std::shared_ptr<platform::WebWindow>(native);
  }
  std::map<std::string, std::shared_ptr<platform::HeadlessWindow>> natives;
  std::map<std::string, std::shared_ptr<platform::WindowEvents>> reports;
};

struct Message {
  std::string label, origin, text, frame;
};

class Lifecycle : public ::testing::Test {
 protected:
  Lifecycle() {
    ::setenv("XDG_DATA_HOME", (std::filesystem::temp_directory_path() / "quillory-lifecycle").c_str(), 1);
    lifecycle = std::make_shared<WindowLifecycle>(
        loop, config, registry, factory,
        [this](const WindowHandle& window, std::string_view origin, std::string_view text,
               platform::MessageReplyPtr) {
          // Records label, origin, text and frame of each forwarded message; the reply pointer is
          // ignored.
          messages.push_back({window->label(), std::string(origin), std::string(text), window->frame()});
        },
        [this] { ++exit_requests; });
  }
  ~Lifecycle() override { ::unsetenv("XDG_DATA_HOME"); }

  WindowHandle open(const std::string& label, WindowUrl url = AppPath{"index.html"}) {
    WindowConfig settings;
    settings.label = label;
    settings.url = std::move(url);
    // On failure the expectation is recorded and a null handle returned.
    auto window = lifecycle->open(settings);
    EXPECT_TRUE(window.ok());
    return window.ok() ? window.value() : nullptr;
  }

  platform::HeadlessEventLoop loop;
  std::shared_ptr<const BuiltinConfig> config = make_builtin_config("https://app.example.test/");
  std::shared_ptr<WindowRegistry> registry = std::make_shared<WindowRegistry>();
  FakeFactory factory;
  std::vector<Message> messages;
  int exit_requests = 0;
  // Declared last, so it is destroyed before the loop, registry and factory it was given.
  std::shared_ptr<WindowLifecycle> lifecycle;
};

TEST_F(Lifecycle, DestroyedWindowLeavesTheRegistryAndTheOtherPagesLists) {
  auto main = open("main");
  auto second = open("second");
  ASSERT_EQ(registry->size(), 2u);

  // Destroying "second" removes it from the registry, marks its handle dead, and sends "main" a
  // script dropping it from the window list. "second" gets no script. No exit is requested while
  // another window remains.
  factory.reports["second"]->on_destroyed();
  EXPECT_EQ(registry->find("second"), nullptr);
  EXPECT_FALSE(second->alive());
  EXPECT_EQ(factory.natives["main"]->scripts,
            std::vector<std::string>{"window.__BRIDGE_METADATA__.__windows = "
                                     "window.__BRIDGE_METADATA__.__windows.filter(w => w.label !== \"second\");"});
  EXPECT_TRUE(factory.natives["second"]->scripts.empty());
  EXPECT_EQ(exit_requests, 0);

  // Destroying the last window requests exit once.
  factory.reports["main"]->on_destroyed();
  EXPECT_EQ(registry->size(), 0u);
  EXPECT_EQ(exit_requests, 1);
}

TEST_F(Lifecycle, OnlyLocalWindowsPassMessagesOn) {
  open("main");
  // Same origin as the application but opened as an external URL, so the window is not local and
  // its messages are dropped.
  open("outside", ExternalUrl{"https://app.example.test/elsewhere"});
  factory.reports["main"]->on_web_message("https://app.example.test", "", "{}", nullptr);
  factory.reports["outside"]->on_web_message("https://app.example.test", "", "{}", nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].label, "main");
  EXPECT_EQ(messages[0].origin, "https://app.example.test");
}

TEST_F(Lifecycle, AMessageFromASubframeComesWithAHandleOnThatFrame) {
  open("main");
  // The frame id travels with the message; an empty id means the top-level document.
  factory.reports["main"]->on_web_message("https://app.example.test", "f-7", "{}", nullptr);
  factory.reports["main"]->on_web_message("https://app.example.test", "", "{}", nullptr);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].label, "main");
  EXPECT_EQ(messages[0].frame, "f-7");
  EXPECT_EQ(messages[1].frame, "");
}

TEST_F(Lifecycle, CloseRequestsAskTheFilter) {
  open("main");
  // With no filter set, a close request is allowed; once a filter returns false, it is refused.
  EXPECT_TRUE(factory.reports["main"]->on_close_requested());
  lifecycle->set_close_filter([](const WindowHandle&) { return false; });
  EXPECT_FALSE(factory.reports["main"]->on_close_requested());
}

TEST_F(Lifecycle, LabelTakenBetweenPreparationAndAttachFailsTheLaterWindow) {
  WindowConfig settings;
  settings.label = "twin";
  // Both are prepared before either is attached, so the label check during preparation passes for
  // both.
  auto first = lifecycle->create(lifecycle->prepare(settings, {"twin"}).value());
  auto second = lifecycle->create(lifecycle->prepare(settings, {"twin"}).value());
  ASSERT_TRUE(lifecycle->attach(std::move(first).value()).ok());
  // Attaching checks the label again, so the later window fails and the registry keeps only the
  // first.
  auto late = lifecycle->attach(std::move(second).value());
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().value(), "a window with label `twin` already exists");
  EXPECT_EQ(registry->size(), 1u);
}

TEST_F(Lifecycle, PageWindowsAreMadeOnTheUiThreadWhileTheTaskWaits) {
  open("main");
  WindowConfig settings;
  settings.label = "second";
  settings.url = AppPath{"second.html"};
  std::optional<Result<WindowHandle>> made;
  // `create_window` is called from another thread; the test thread pumps the UI loop until the
  // window appears, then joins.
  std::thread task([&] { made.emplace(lifecycle->create_window(registry->find("main"), settings)); });
  ASSERT_TRUE(loop.run_until([&] { return registry->find("second") != nullptr; }));
  task.join();
  ASSERT_TRUE(made->ok());
  EXPECT_EQ(made->value(), registry->find("second"));

  // A second request for the same label is refused with the registry's duplicate-label text.
  auto again = lifecycle->create_window(registry->find("main"), settings);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().value(), "a window with label `second` already exists");
}

// Native events become page events through the host's handler, which a backend only calls.
class WindowEvents : public Lifecycle {
 protected:
  WindowEvents() {
    // The handler's shared state uses the fixture's registry, so it sees the windows the lifecycle
    // registers.
    state.env = PathEnvironment::process();
    state.scopes = std::make_shared<PathScopes>();
    state.windows = registry;
    // Installed before "main" is opened, so main's native events pass through this handler.
    lifecycle->set_event_handler(std::make_shared<WindowEventHandler>(loop, state));
    main = open("main");
    for (const char* event : {"bridge://resize", "bridge://focus", "bridge://blur", "bridge://theme-changed",
                              "bridge://scale-change", "bridge://file-drop-hover", "bridge://file-drop",
                              "bridge://file-drop-cancelled"}) {
      // Registers a listener on "main" for each of the eight event names these tests expect.
      state.listeners->add(main, std::nullopt, event, 1);
    }
  }
  // The events the main page received, by name, in order.
  std::vector<std::string> received() {
    // Runs posted tasks first, so events emitted through the loop are among the scripts.
    loop.run_pending();
    std::vector<std::string> names;
    for (const auto& script : factory.natives["main"]->scripts) {
      const auto at = script.find("bridge://");
      if (at != std::string::npos) names.push_back(script.substr(at, script.find_first_of("'\"", at) - at));
    }
    // Cleared so the next call returns only events raised after this one.
    factory.natives["main"]->scripts.clear();
    return names;
  }
  platform::WindowEvents& report() { return *factory.reports["main"]; }

  SharedState state;
  WindowHandle main;
};

TEST_F(WindowEvents, NativeChangesReachListeningPages) {
  report().on_resized({640, 480});
  // Focus gained arrives as "focus" and focus lost as "blur"; the names come back in call order.
  report().on_focus_changed(true);
  report().on_focus_changed(false);
  report().on_scale_changed(2, {1280, 960});
  report().on_theme_changed(Theme::Dark);
  EXPECT_EQ(received(), (std::vector<std::string>{"bridge://resize", "bridge://focus", "bridge://blur",
                                                  "bridge://scale-change", "bridge://theme-changed"}));
}

TEST_F(WindowEvents, DropsAnnounceOnlyLocalFilesAndWidenTheScopes) {
  const auto folder = std::filesystem::temp_directory_path() / "quillory-drop-test";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "a.txt").string();

  // A drag without local files is neither announced nor cancelled.
  report().on_files_hovered({});
  report().on_drop_cancelled();
  EXPECT_TRUE(received().empty());

  // With a local file the hover is announced, and so is the cancellation that follows.
  report().on_files_hovered({file});
  report().on_drop_cancelled();
  EXPECT_EQ(received(), (std::vector<std::string>{"bridge://file-drop-hover", "bridge://file-drop-cancelled"}));

  // Hovering alone, above, did not add the file to the scope.
  EXPECT_FALSE(state.scopes->files.permits(file));
  report().on_files_hovered({file});
  report().on_files_dropped({file});
  report().on_drop_cancelled();  // the drag is over: nothing is left to cancel
  EXPECT_EQ(received(), (std::vector<std::string>{"bridge://file-drop-hover", "bridge://file-drop"}));
  // The drop, not the hover, added the file to both the file and the asset scopes.
  EXPECT_TRUE(state.scopes->files.permits(file));
  EXPECT_TRUE(state.scopes->assets.permits(file));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillory
