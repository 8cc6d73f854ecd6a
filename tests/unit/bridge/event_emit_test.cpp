/*
 * Tests that bridge events reach the right pages. Each emit function builds an emission script and
 * runs it on the headless window of every page that should receive it, and the tests compare the
 * scripts those windows recorded. Listeners are stored in a ListenerRegistry under a window
 * handle, an optional source label, an event name and an id. The fixture's loop runs scripts at
 * once on the test thread, while scripts posted from another thread wait until run_pending.
 */
#include <gtest/gtest.h>

#include "bridge/event_emit.hpp"
#include "bridge/event_scripts.hpp"
#include "platform/headless/headless.hpp"

namespace quillory::events {
namespace {

// Each page has its own headless native window, which records every script run on it, so tests can
// see exactly which pages an emission reached.
struct Page {
  std::shared_ptr<platform::HeadlessWindow> native = std::make_shared<platform::HeadlessWindow>();
  WindowHandle window;
  explicit Page(std::string label) : window(std::make_shared<Window>(std::move(label), native)) {}
};

class EventEmission : public ::testing::Test {
 protected:
  EventEmission() {
    // The constructor body runs after every member is built, so all three windows are registered
    // before any test emits to a label or to all.
    for (auto* page : {&main, &other, &third}) windows.insert(page->window);
  }
  platform::HeadlessEventLoop loop;  // the test thread is its UI thread: scripts run at once
  WindowRegistry windows;
  ListenerRegistry listeners;
  Page main{"main"}, other{"other"}, third{"third"};
};

// The source label filter decides delivery. A resize from "main" reaches the listener filtered to
// "main" and the unfiltered one. It misses the listener filtered to "other" and the one for a
// different event.
TEST_F(EventEmission, WindowEventsReachOnlyListeningPages) {
  listeners.add(main.window, "main", "bridge://resize", 1);      // its own label
  listeners.add(other.window, std::nullopt, "bridge://resize", 2);  // any source
  listeners.add(third.window, "other", "bridge://resize", 3);    // another source
  listeners.add(third.window, std::nullopt, "bridge://move", 4);   // another event

  emit_window_event(loop, windows, listeners, main.window, kResize, R"({"width":10,"height":20})");

  const std::string script = emission_script("bridge://resize", "main", R"({"width":10,"height":20})");
  EXPECT_EQ(main.native->scripts, std::vector<std::string>{script});
  EXPECT_EQ(other.native->scripts, std::vector<std::string>{script});
  EXPECT_TRUE(third.native->scripts.empty());
}

// The return value says whether the window may close. It is true with no listeners and no script.
// It stays true with an unfiltered listener on main and a listener on other filtered to "main",
// though both still get the script. It turns false once main itself listens with its own label,
// and true again when that id is removed.
TEST_F(EventEmission, CloseIsHeldBackOnlyByAListenerWithTheWindowsOwnLabel) {
  const std::string script = emission_script("bridge://close-requested", "main", "null");

  EXPECT_TRUE(handle_close_request(loop, windows, listeners, main.window));
  EXPECT_TRUE(main.native->scripts.empty());

  listeners.add(main.window, std::nullopt, std::string(kCloseRequested), 1);
  listeners.add(other.window, "main", std::string(kCloseRequested), 2);  // another page does not hold it
  EXPECT_TRUE(handle_close_request(loop, windows, listeners, main.window));
  EXPECT_EQ(main.native->scripts, std::vector<std::string>{script});
  EXPECT_EQ(other.native->scripts, std::vector<std::string>{script});

  listeners.add(main.window, "main", std::string(kCloseRequested), 3);
  EXPECT_FALSE(handle_close_request(loop, windows, listeners, main.window));

  listeners.remove(main.window, std::string(kCloseRequested), 3);
  EXPECT_TRUE(handle_close_request(loop, windows, listeners, main.window));
}

TEST_F(EventEmission, RemovalMatchesTheIdAsThePageRoundedIt) {
  // 12345678901234567891 is not a double; the page holds it as 12345678901234567168 and
  // sends it back as the text 12345678901234567000.
  listeners.add(main.window, "main", std::string(kCloseRequested), 12345678901234567891u);
  // The removal must match the listener added above despite the different id, so afterwards
  // nothing holds the close request.
  listeners.remove(main.window, std::string(kCloseRequested), 12345678901234567000u);
  EXPECT_FALSE(listeners.holds_close_request(main.window));
}

// Listeners belong to a window handle, not to a label. A new window reusing "main" starts empty,
// and forget clears the old handle's entries.
TEST_F(EventEmission, ANewWindowWithAnOldLabelStartsWithoutListeners) {
  listeners.add(main.window, "main", std::string(kCloseRequested), 1);
  windows.erase("main");
  Page again{"main"};
  windows.insert(again.window);
  EXPECT_FALSE(listeners.holds_close_request(again.window));
  listeners.forget(main.window);
  EXPECT_FALSE(listeners.holds_close_request(main.window));
}

TEST_F(EventEmission, EmitsToOneLabelToAllAndAnnouncesNewWindows) {
  const EventData data{"ping", "main", "\"x\""};
  const std::string script = emission_script("ping", "main", "\"x\"");
  // Only the labelled window receives the event. An unknown label still succeeds and simply
  // reaches no one.
  ASSERT_TRUE(emit_to_label(loop, windows, "other", data).ok());
  EXPECT_TRUE(main.native->scripts.empty());
  EXPECT_EQ(other.native->scripts, std::vector<std::string>{script});
  ASSERT_TRUE(emit_to_label(loop, windows, "nobody", data).ok());
  ASSERT_TRUE(emit_to_all(loop, windows, data).ok());
  EXPECT_EQ(main.native->scripts, std::vector<std::string>{script});
  EXPECT_EQ(third.native->scripts, std::vector<std::string>{script});

  // The created announcement has no source label and goes to every other window. The new window
  // itself does not receive it, so its last script is still the broadcast.
  emit_window_created(loop, windows, "third");
  const std::string created = emission_script("bridge://window-created", std::nullopt, R"({"label":"third"})");
  EXPECT_EQ(main.native->scripts.back(), created);
  EXPECT_EQ(other.native->scripts.back(), created);
  EXPECT_EQ(third.native->scripts.back(), script);
}

TEST_F(EventEmission, ScriptsFromOtherThreadsArriveInPostingOrder) {
  std::thread sender([&] {
    (void)emit_to_window(loop, main.window, {"first", std::nullopt, "1"});
    (void)emit_to_window(loop, main.window, {"second", std::nullopt, "2"});
  });
  sender.join();
  // Posted from another thread, the scripts wait in the loop's queue, and run_pending runs them in
  // the order they were posted.
  EXPECT_TRUE(main.native->scripts.empty());
  loop.run_pending();
  EXPECT_EQ(main.native->scripts, (std::vector<std::string>{emission_script("first", std::nullopt, "1"),
                                                            emission_script("second", std::nullopt, "2")}));
}

}  // namespace
}  // namespace quillory::events
