/*
 * Checks ShortcutRegistry against FakeHotKeys, a backend that keeps the held combinations in a
 * list and counts every grab and ungrab. register_shortcut parses the text, refuses keys with no
 * keysym before reaching the backend, then asks the backend to grab a HotKey carrying the keysym,
 * modifiers and shortcut_id of the text. press(id) calls the handler with the text as it was
 * registered. A failed registration leaves the backend and system_list unchanged. unregister needs
 * the registered text exactly, while is_registered matches by id, so it ignores letter case.
 * Handlers may unregister themselves while being called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/shortcut/shortcut_registry.hpp"

namespace quillory::testing {
namespace {

// Holds combinations like the system does: one holder per key and modifiers, refusing a
// second grab of the same combination and the keys of `refused_keysyms`.
class FakeHotKeys final : public HotKeyBackend {
 public:
  // Every call is counted, refused ones included. A combination counts as taken when a held hot
  // key has the same keysym and modifiers, and ids are not compared. So "Control + A" collides
  // with a held "Ctrl+A" even though their ids differ.
  Result<Unit> grab(const HotKey& hot_key) override {
    ++grab_calls;
    const bool taken = std::any_of(held.begin(), held.end(), [&](const HotKey& h) {
      return h.keysym == hot_key.keysym && h.modifiers == hot_key.modifiers;
    });
    if (taken || std::find(refused_keysyms.begin(), refused_keysyms.end(), hot_key.keysym) !=
                     refused_keysyms.end()) {
      // The registry reports this refusal as the `RegisterHotKey` error that the tests expect.
      return hot_key_refused();
    }
    held.push_back(hot_key);
    return Unit{};
  }
  // Counted even when nothing matches. std::erase removes every held entry equal to the whole
  // HotKey.
  void ungrab(const HotKey& hot_key) override {
    ++ungrab_calls;
    std::erase(held, hot_key);
  }

  std::vector<HotKey> held;
  // Keysyms the backend refuses even when no one holds them.
  std::vector<std::string> refused_keysyms;
  int grab_calls = 0;
  int ungrab_calls = 0;
};

// Collects the texts that handlers receive, in the order they are pressed. Each handler captures
// this, so the Presses object must outlive any call the registry makes.
struct Presses {
  std::vector<std::string> texts;
  ShortcutHandler handler() {
    return [this](const std::string& text) { texts.push_back(text); };
  }
};

// backend is declared before registry, so it exists when registry is built from it. Members are
// initialized in declaration order.
class ShortcutRegistryTest : public ::testing::Test {
 protected:
  // Presses the combination the backend holds for `text`, as the system would.
  void press(std::string_view text) { registry.press(shortcut_id(text)); }
  // A text that fails to parse is recorded as a test failure and counted as not registered.
  bool is_registered(std::string_view text) {
    auto answer = registry.is_registered(text);
    EXPECT_TRUE(answer.ok()) << text;
    return answer.ok() && answer.value();
  }

  FakeHotKeys backend;
  ShortcutRegistry registry{backend};
  Presses presses;
};

TEST_F(ShortcutRegistryTest, RegisterGrabsAndPressCallsHandlerWithRegisteredText) {
  ASSERT_TRUE(registry.register_shortcut("CommandOrControl+Shift+K", presses.handler()).ok());
  ASSERT_EQ(backend.held.size(), 1u);
  EXPECT_EQ(backend.held[0].keysym, "k");
  EXPECT_EQ(backend.held[0].modifiers, (Modifiers{.shift = true, .control = true}));
  EXPECT_EQ(backend.held[0].id, shortcut_id("CommandOrControl+Shift+K"));
  press("CommandOrControl+Shift+K");
  press("CommandOrControl+Shift+K");  // a held key repeats
  EXPECT_EQ(presses.texts,
            (std::vector<std::string>{"CommandOrControl+Shift+K", "CommandOrControl+Shift+K"}));
  EXPECT_TRUE(is_registered("CommandOrControl+Shift+K"));
}

// reaches_backend marks the one refusal that comes from the backend. Parse errors, and keys that
// parse with no keysym (modifiers only, Num5, F25), fail with the VKCode message and never call
// grab.
TEST_F(ShortcutRegistryTest, RefusedRegistrationsLeaveEverythingAsItWas) {
  backend.refused_keysyms = {"F2"};
  struct Case {
    std::string text, error;
    bool reaches_backend;
  };
  const std::vector<Case> cases = {
      {"Ctrl++", "Unexpected empty token while parsing accelerator", false},
      {"Ctrl+A+B", "Unexpected accelerator string format: \"Ctrl+A+B\"", false},
      {"Ctrl+Insert", "Couldn't identify \"Insert\" as a valid `KeyCode`", false},
      {"Ctrl+Shift", "Unable to register accelerator (unknown VKCode for this char).", false},
      {"Ctrl+Num5", "Unable to register accelerator (unknown VKCode for this char).", false},
      {"F25", "Unable to register accelerator (unknown VKCode for this char).", false},
      {"Ctrl+F2", "Unable to register accelerator with `RegisterHotKey`.", true},
  };
  for (const auto& c : cases) {
    // Comparing against the count before each case proves that each text made exactly zero or one
    // grab.
    const int grabs_before = backend.grab_calls;
    auto registered = registry.register_shortcut(c.text, presses.handler());
    ASSERT_FALSE(registered.ok()) << c.text;
    EXPECT_EQ(registered.error().value(), c.error) << c.text;
    EXPECT_EQ(backend.grab_calls - grabs_before, c.reaches_backend ? 1 : 0) << c.text;
  }
  // After all the failures nothing is held or listed, and pressing the refused combination reaches
  // no handler.
  EXPECT_TRUE(backend.held.empty());
  EXPECT_TRUE(registry.system_list().empty());
  press("Ctrl+F2");
  EXPECT_TRUE(presses.texts.empty());
}

// Each repeat fails. "ctrl+a" has the same id as "Ctrl+A", and "Control + A" has a different id
// but the same keysym and modifiers. The first handler keeps receiving the presses.
TEST_F(ShortcutRegistryTest, SecondRegistrationOfACombinationFailsAndKeepsTheFirst) {
  Presses second;
  ASSERT_TRUE(registry.register_shortcut("Ctrl+A", presses.handler()).ok());
  for (const std::string text : {"Ctrl+A", "ctrl+a", "Control + A"}) {
    auto again = registry.register_shortcut(text, second.handler());
    ASSERT_FALSE(again.ok()) << text;
    EXPECT_EQ(again.error().value(), "Unable to register accelerator with `RegisterHotKey`.");
  }
  press("Ctrl+A");
  EXPECT_EQ(presses.texts, std::vector<std::string>{"Ctrl+A"});
  EXPECT_TRUE(second.texts.empty());
  EXPECT_EQ(registry.system_list().size(), 1u);
}

// "ctrl+a" and "Ctrl + A" release nothing (no ungrab), even though is_registered("ctrl+a") is
// true. Only the exact registered text releases the combination.
TEST_F(ShortcutRegistryTest, UnregisterTakesTheExactTextWhileIsRegisteredIgnoresCase) {
  ASSERT_TRUE(registry.register_shortcut("Ctrl+A", presses.handler()).ok());
  registry.unregister("ctrl+a");
  registry.unregister("Ctrl + A");
  registry.unregister("Ctrl+B");
  EXPECT_EQ(backend.ungrab_calls, 0);
  EXPECT_TRUE(is_registered("ctrl+a"));
  EXPECT_TRUE(is_registered("CTRL+A"));
  // Same combination, other identifier.
  EXPECT_FALSE(is_registered("Ctrl + A"));
  EXPECT_FALSE(is_registered("Control+A"));
  EXPECT_FALSE(is_registered("Ctrl+Shift"));
  press("Ctrl+A");
  EXPECT_EQ(presses.texts.size(), 1u);

  // The exact text releases the grab. After that, a press of the same id reaches no handler.
  registry.unregister("Ctrl+A");
  EXPECT_TRUE(backend.held.empty());
  EXPECT_FALSE(is_registered("Ctrl+A"));
  press("Ctrl+A");
  EXPECT_EQ(presses.texts.size(), 1u);
}

// is_registered parses before it looks up, so a bad text is an error and not a false answer.
TEST_F(ShortcutRegistryTest, IsRegisteredRefusesTextsThatDoNotParse) {
  auto answer = registry.is_registered("Ctrl+Insert");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().value(), "Couldn't identify \"Insert\" as a valid `KeyCode`");
}

// "Ctrl+1" is grabbed and stays registered. "Ctrl+Shift" fails before the backend, and "Ctrl+2" is
// never tried, which leaves exactly one grab.
TEST_F(ShortcutRegistryTest, RegisterAllStopsAtTheFirstFailure) {
  const std::vector<std::string> texts = {"Ctrl+1", "Ctrl+Shift", "Ctrl+2"};
  auto registered = registry.register_all(texts, presses.handler());
  ASSERT_FALSE(registered.ok());
  EXPECT_EQ(registered.error().value(),
            "Unable to register accelerator (unknown VKCode for this char).");
  EXPECT_TRUE(is_registered("Ctrl+1"));
  EXPECT_FALSE(is_registered("Ctrl+2"));
  EXPECT_EQ(backend.grab_calls, 1);

  // An empty list registers nothing and succeeds.
  EXPECT_TRUE(registry.register_all({}, presses.handler()).ok());
}

// One handler serves both texts and tells them apart by the text it is given. Presses arrive in
// the order they were made.
TEST_F(ShortcutRegistryTest, OneHandlerForSeveralTextsLearnsWhichFired) {
  const std::vector<std::string> texts = {"Alt+F1", "Super+Esc"};
  ASSERT_TRUE(registry.register_all(texts, presses.handler()).ok());
  press("Super+Esc");
  press("Alt+F1");
  EXPECT_EQ(presses.texts, (std::vector<std::string>{"Super+Esc", "Alt+F1"}));
}

// Each of the three combinations gets its own ungrab. Afterwards their presses reach no handler.
TEST_F(ShortcutRegistryTest, UnregisterAllReleasesEveryCombination) {
  const std::vector<std::string> texts = {"Ctrl+1", "Ctrl+2", "Shift+F3"};
  ASSERT_TRUE(registry.register_all(texts, presses.handler()).ok());
  registry.unregister_all();
  EXPECT_TRUE(backend.held.empty());
  EXPECT_EQ(backend.ungrab_calls, 3);
  for (const auto& text : texts) {
    EXPECT_FALSE(is_registered(text));
    press(text);
  }
  EXPECT_TRUE(presses.texts.empty());
  // The texts are free again.
  EXPECT_TRUE(registry.register_shortcut("Ctrl+1", presses.handler()).ok());
}

// The handler removes its own registration while the registry is calling it. The second press then
// finds nothing, and the backend holds nothing.
TEST_F(ShortcutRegistryTest, HandlerMayUnregisterItsOwnShortcut) {
  ASSERT_TRUE(registry
                  .register_shortcut("Ctrl+Q",
                                     [&](const std::string& text) {
                                       presses.texts.push_back(text);
                                       registry.unregister(text);
                                     })
                  .ok());
  press("Ctrl+Q");
  press("Ctrl+Q");
  EXPECT_EQ(presses.texts, std::vector<std::string>{"Ctrl+Q"});
  EXPECT_TRUE(backend.held.empty());
}

// i % 3 cycles through the three texts, so each is registered and released 333 or 334 times. The
// counts of exactly 1000 grabs and 1000 ungrabs show that no cycle leaks a grab or grabs twice.
TEST_F(ShortcutRegistryTest, ThousandRegisterUnregisterPairsLeaveNothingBehind) {
  const std::vector<std::string> texts = {"Ctrl+A", "Alt+Shift+F12", " Super + Space "};
  for (int i = 0; i < 1000; ++i) {
    const auto& text = texts[static_cast<std::size_t>(i) % texts.size()];
    ASSERT_TRUE(registry.register_shortcut(text, presses.handler()).ok()) << i;
    press(text);
    registry.unregister(text);
    ASSERT_TRUE(backend.held.empty()) << i;
  }
  EXPECT_EQ(presses.texts.size(), 1000u);
  EXPECT_TRUE(registry.system_list().empty());
  EXPECT_EQ(backend.grab_calls, 1000);
  EXPECT_EQ(backend.ungrab_calls, 1000);
}

// NoHotKeys refuses every grab, so a text that parses still fails with the backend's message.
TEST(NoHotKeys, RefusesEveryRegistration) {
  NoHotKeys backend;
  ShortcutRegistry registry{backend};
  auto registered = registry.register_shortcut("Ctrl+A", [](const std::string&) {});
  ASSERT_FALSE(registered.ok());
  EXPECT_EQ(registered.error().value(), "Unable to register accelerator with `RegisterHotKey`.");
}

}  // namespace
}  // namespace quillory::testing
