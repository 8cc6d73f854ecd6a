// Hot keys against a real X server: a second client types with XTest and competes for grabs.
// Runs under `xvfb-run -a` from ctest; without a display every test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/linux/x11_hot_keys.hpp"
#include "services/shortcut/shortcut_registry.hpp"

// Last: Xlib defines macros (None, Bool, Status) that clash with the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <glib.h>

namespace quillory {

void PrintTo(const HotKey& hot_key, std::ostream* out) {
  *out << "HotKey{" << hot_key.id << ", " << (hot_key.modifiers.shift ? "Shift+" : "")
       << (hot_key.modifiers.control ? "Control+" : "") << (hot_key.modifiers.alt ? "Alt+" : "")
       << (hot_key.modifiers.super ? "Super+" : "") << hot_key.keysym << "}";
}

namespace testing {
namespace {

constexpr Modifiers kCtrl{.control = true};
constexpr Modifiers kCtrlShift{.shift = true, .control = true};
constexpr Modifiers kCtrlAlt{.control = true, .alt = true};

// The second client's X errors, counted instead of ending the test program.
int tester_errors = 0;
int count_tester_error(Display*, XErrorEvent*) {
  ++tester_errors;
  return 0;
}

class X11HotKeysTest : public ::testing::Test {
 protected:
  // The second client stays connected for the whole suite: an Xvfb server whose last client
  // leaves resets itself and refuses connections for a moment.
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return;
    tester_ = XOpenDisplay(nullptr);
    XSetErrorHandler(count_tester_error);
  }

  static void TearDownTestSuite() {
    if (tester_ != nullptr) XCloseDisplay(tester_);
    tester_ = nullptr;
  }

  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    ASSERT_NE(tester_, nullptr);
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(tester_, &event_base, &error_base, &major, &minor));
    tester_errors = 0;
    ASSERT_NE(num_lock_mask(), 0u) << "the keyboard map has no Num Lock modifier";

    auto opened = platform::X11HotKeys::open([this](const HotKey& hot_key) {
      presses_.push_back(hot_key);
      if (registry_) registry_->press(hot_key.id);
    });
    ASSERT_TRUE(opened.ok()) << opened.error().value();
    hot_keys_ = std::move(opened).value();
    hot_keys_->attach_to_main_context();
    grab_ok(kSentinel);
  }

  void TearDown() override {
    hot_keys_.reset();
    if (tester_ == nullptr) return;
    XUngrabKey(tester_, AnyKey, AnyModifier, DefaultRootWindow(tester_));
    set_locks(0);
  }

  void grab_ok(const HotKey& hot_key) {
    auto grabbed = hot_keys_->grab(hot_key);
    ASSERT_TRUE(grabbed.ok()) << hot_key.keysym << ": " << grabbed.error().value();
  }

  void key_event(KeySym keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(tester_, keysym);
    ASSERT_NE(code, 0) << keysym;
    XTestFakeKeyEvent(tester_, code, down ? True : False, CurrentTime);
  }

  // The second client holds the modifier keys down and presses and releases `key`.
  void type(std::vector<KeySym> modifiers, KeySym key) {
    for (KeySym m : modifiers) key_event(m, true);
    key_event(key, true);
    key_event(key, false);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) key_event(*m, false);
    XSync(tester_, False);
  }

  unsigned int num_lock_mask() { return XkbKeysymToModifiers(tester_, XK_Num_Lock); }

  void set_locks(unsigned int locks) {
    const unsigned int both = LockMask | num_lock_mask();
    XkbLockModifiers(tester_, XkbUseCoreKbd, both, locks);
    XkbStateRec state{};
    XkbGetState(tester_, XkbUseCoreKbd, &state);
    ASSERT_EQ(state.locked_mods & both, locks);
  }

  // Runs `typing`, then types the sentinel combination with the locks off and waits for its
  // press: the server routes key events in order, so by then everything typed before has
  // been delivered or dropped. Returns the presses delivered before the sentinel.
  std::vector<HotKey> presses_from(const std::function<void()>& typing) {
    presses_.clear();
    typing();
    set_locks(0);
    type({XK_Alt_L}, XK_F1);
    while (presses_.empty() || presses_.back() != kSentinel)
      g_main_context_iteration(nullptr, TRUE);
    presses_.pop_back();
    return presses_;
  }

  static inline const HotKey kSentinel{900, {.alt = true}, "F1"};

  static inline Display* tester_ = nullptr;
  std::unique_ptr<platform::X11HotKeys> hot_keys_;
  std::unique_ptr<ShortcutRegistry> registry_;
  std::vector<HotKey> presses_;
};

TEST_F(X11HotKeysTest, PressReachesTheHandlerWhateverTheLockStates) {
  const HotKey hot_key{7, kCtrlShift, "k"};
  grab_ok(hot_key);
  struct Case {
    const char* name;
    unsigned int locks;
  };
  const std::vector<Case> cases = {
      {"no locks", 0},
      {"Caps Lock", LockMask},
      {"Num Lock", num_lock_mask()},
      {"Caps Lock and Num Lock", LockMask | num_lock_mask()},
  };
  for (const auto& c : cases) {
    const auto presses = presses_from([&] {
      set_locks(c.locks);
      type({XK_Control_L, XK_Shift_L}, XK_k);
    });
    EXPECT_EQ(presses, std::vector<HotKey>{hot_key}) << c.name;
  }
}

TEST_F(X11HotKeysTest, HeldKeyDeliversEveryRepeatedPress) {
  const HotKey hot_key{8, kCtrl, "F5"};
  grab_ok(hot_key);
  // The server's own key repeat produces the further presses while the key is down; the test
  // waits for them, however long the repeat delay is.
  key_event(XK_Control_L, true);
  key_event(XK_F5, true);
  XSync(tester_, False);
  while (presses_.size() < 3) g_main_context_iteration(nullptr, TRUE);
  key_event(XK_F5, false);
  key_event(XK_Control_L, false);
  XSync(tester_, False);
  EXPECT_EQ(presses_, (std::vector<HotKey>{hot_key, hot_key, hot_key}));
}

// The press reaches the connection while a grab waits for the server's answer, so that round
// trip reads it from the socket: the socket shows nothing afterwards, and the main loop must
// find the press among the events already read, without any further input to wake it.
TEST_F(X11HotKeysTest, PressReadDuringAGrabIsDeliveredWithoutFurtherInput) {
  const HotKey hot_key{11, kCtrlShift, "m"};
  grab_ok(hot_key);
  presses_.clear();
  type({XK_Control_L, XK_Shift_L}, XK_m);
  grab_ok(HotKey{12, kCtrlShift, "n"});
  bool gave_up = false;
  const guint deadline = g_timeout_add_seconds(
      5, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; }, &gave_up);
  while (presses_.empty() && !gave_up) g_main_context_iteration(nullptr, TRUE);
  if (!gave_up) g_source_remove(deadline);
  EXPECT_EQ(presses_, std::vector<HotKey>{hot_key});
}

TEST_F(X11HotKeysTest, OtherModifiersAndReleasedGrabsDeliverNothing) {
  const HotKey released{9, kCtrl, "j"};
  grab_ok(released);
  hot_keys_->ungrab(released);
  grab_ok(HotKey{10, kCtrl, "q"});
  const auto presses = presses_from([&] {
    type({XK_Control_L}, XK_j);
    type({XK_Control_L, XK_Shift_L}, XK_q);
    type({}, XK_q);
  });
  EXPECT_TRUE(presses.empty());
}

TEST_F(X11HotKeysTest, CombinationHeldByAnotherClientIsRefused) {
  const KeyCode g = XKeysymToKeycode(tester_, XK_g);
  const ::Window root = DefaultRootWindow(tester_);
  XGrabKey(tester_, g, ControlMask | Mod1Mask, root, False, GrabModeAsync, GrabModeAsync);
  XSync(tester_, False);
  ASSERT_EQ(tester_errors, 0);

  registry_ = std::make_unique<ShortcutRegistry>(*hot_keys_);
  std::vector<std::string> fired;
  auto handler = [&](const std::string& text) { fired.push_back(text); };
  auto refused = registry_->register_shortcut("Ctrl+Alt+G", handler);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().value(), "Unable to register accelerator with `RegisterHotKey`.");
  EXPECT_TRUE(registry_->system_list().empty());

  // Once the other client lets go, the same text registers and fires.
  XUngrabKey(tester_, g, ControlMask | Mod1Mask, root);
  XSync(tester_, False);
  ASSERT_TRUE(registry_->register_shortcut("Ctrl+Alt+G", handler).ok());
  const auto presses = presses_from([&] { type({XK_Control_L, XK_Alt_L}, XK_g); });
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].modifiers, kCtrlAlt);
  EXPECT_EQ(fired, std::vector<std::string>{"Ctrl+Alt+G"});
}

TEST_F(X11HotKeysTest, OwnCombinationCannotBeGrabbedTwice) {
  grab_ok(HotKey{11, kCtrl, "w"});
  auto again = hot_keys_->grab(HotKey{12, kCtrl, "w"});
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().value(), "Unable to register accelerator with `RegisterHotKey`.");
  hot_keys_->ungrab(HotKey{11, kCtrl, "w"});
  grab_ok(HotKey{12, kCtrl, "w"});
}

TEST_F(X11HotKeysTest, KeysymsWithoutAKeyAreRefused) {
  for (const char* keysym : {"NoSuchKeysym", ""}) {
    auto grabbed = hot_keys_->grab(HotKey{13, kCtrl, keysym});
    ASSERT_FALSE(grabbed.ok()) << keysym;
    EXPECT_EQ(grabbed.error().value(), "Unable to register accelerator with `RegisterHotKey`.");
  }
}

TEST_F(X11HotKeysTest, RegisteredTextReachesThePageHandler) {
  registry_ = std::make_unique<ShortcutRegistry>(*hot_keys_);
  std::vector<std::string> fired;
  ASSERT_TRUE(registry_
                  ->register_shortcut("CommandOrControl+Shift+K",
                                      [&](const std::string& text) { fired.push_back(text); })
                  .ok());
  presses_from([&] { type({XK_Control_L, XK_Shift_L}, XK_k); });
  EXPECT_EQ(fired, std::vector<std::string>{"CommandOrControl+Shift+K"});
}

TEST_F(X11HotKeysTest, ReleasedCombinationIsFreeForOtherClientsInEveryLockState) {
  const HotKey hot_key{15, kCtrl, "u"};
  grab_ok(hot_key);
  hot_keys_->ungrab(hot_key);
  const KeyCode u = XKeysymToKeycode(tester_, XK_u);
  for (unsigned int locks :
       {0u, static_cast<unsigned int>(LockMask), num_lock_mask(), LockMask | num_lock_mask()}) {
    XGrabKey(tester_, u, ControlMask | locks, DefaultRootWindow(tester_), False, GrabModeAsync,
             GrabModeAsync);
  }
  XSync(tester_, False);
  EXPECT_EQ(tester_errors, 0);
}

}  // namespace
}  // namespace testing
}  // namespace quillory
