// The "GlobalShortcut" module through the dispatcher, over hot keys the test presses.
#include <gtest/gtest.h>

#include "bridge/answer.hpp"
#include "json/write.hpp"
#include "unit/support/dispatch_fixture.hpp"

namespace quillory::testing {
namespace {

std::string rejected(std::string_view text) { return answer_script(2, json::quote(text)); }
std::string resolved(std::string_view json_text) { return answer_script(1, json_text); }

class GlobalShortcutModule : public DispatchFixture {
 protected:
  std::string call(std::string_view message) { return send(module_call("GlobalShortcut", message)); }
  // Builds a register call. The default handler 77 is the id that the press scripts in these tests
  // are addressed to.
  std::string register_text(std::string_view text, std::uint64_t handler = 77) {
    return call(R"({"cmd":"register","shortcut":)" + json::quote(text) + R"(,"handler":)" + std::to_string(handler) +
                "}");
  }
  std::string is_registered(std::string_view text) {
    return call(R"({"cmd":"isRegistered","shortcut":)" + json::quote(text) + "}");
  }
  // Presses the combination the way the desktop reports it, on the UI thread; returns the
  // page's scripts that the press produced.
  std::vector<std::string> press(std::string_view text) {
    // Records the script count first, so only scripts added by this press are returned.
    const std::size_t before = native->scripts.size();
    shortcuts.press(shortcut_id(text));
    return {native->scripts.begin() + static_cast<std::ptrdiff_t>(before), native->scripts.end()};
  }
  // Keysyms of the hot keys the fake desktop holds, for comparing what a failed registerAll left
  // registered.
  std::vector<std::string> held_keysyms() const {
    std::vector<std::string> keysyms;
    for (const auto& hot_key : hot_keys.held) keysyms.push_back(hot_key.keysym);
    return keysyms;
  }
};

TEST_F(GlobalShortcutModule, PressCallsThePageHandlerWithTheRegisteredText) {
  // CommandOrControl maps to the control modifier here, as the held hot key shows.
  EXPECT_EQ(register_text("CommandOrControl+Shift+K"), resolved("null"));
  ASSERT_EQ(hot_keys.held.size(), 1u);
  EXPECT_EQ(hot_keys.held[0].modifiers, (Modifiers{.shift = true, .control = true}));
  // The handler script carries the text exactly as registered. A second press yields the same
  // script, so one press does not use the handler up. isRegistered matches a lower-case spelling
  // of the same combination.
  const std::string call_handler = answer_script(77, "\"CommandOrControl+Shift+K\"");
  EXPECT_EQ(press("CommandOrControl+Shift+K"), (std::vector<std::string>{call_handler}));
  EXPECT_EQ(press("CommandOrControl+Shift+K"), (std::vector<std::string>{call_handler}));
  EXPECT_EQ(is_registered("commandorcontrol+shift+k"), resolved("true"));
}

TEST_F(GlobalShortcutModule, RefusalsCarryTheRegistrationTexts) {
  struct Case {
    std::string text, error;
  };
  // Each refusal text is compared verbatim: a combination without a key, an empty token from a
  // doubled '+', two keys, an unrecognised key name, and keys without a code such as Num5 and F25.
  const std::vector<Case> cases = {
      {"Ctrl+Shift", "Unable to register accelerator (unknown VKCode for this char)."},
      {"Ctrl++", "Unexpected empty token while parsing accelerator"},
      {"Ctrl+A+B", "Unexpected accelerator string format: \"Ctrl+A+B\""},
      {"Ctrl+Insert", "Couldn't identify \"Insert\" as a valid `KeyCode`"},
      {"Ctrl+Num5", "Unable to register accelerator (unknown VKCode for this char)."},
      {"F25", "Unable to register accelerator (unknown VKCode for this char)."},
  };
  for (const auto& c : cases) EXPECT_EQ(register_text(c.text), rejected(c.error)) << c.text;
  EXPECT_TRUE(hot_keys.held.empty());
  // isRegistered parses its argument too, so bad text is refused rather than answered false.
  EXPECT_EQ(is_registered("Ctrl++"), rejected("Unexpected empty token while parsing accelerator"));
}

TEST_F(GlobalShortcutModule, TakenCombinationIsRefusedAndTheFirstStays) {
  EXPECT_EQ(register_text("Ctrl+A", 1), resolved("null"));
  // Registering a combination already held fails and leaves the first handler in place, as the
  // following press shows.
  EXPECT_EQ(register_text("Ctrl+A", 2), rejected("Unable to register accelerator with `RegisterHotKey`."));
  EXPECT_EQ(press("Ctrl+A"), (std::vector<std::string>{answer_script(1, "\"Ctrl+A\"")}));
  // Lookups by exact text: another spelling removes nothing, but names the same combination.
  EXPECT_EQ(call(R"({"cmd":"unregister","shortcut":"ctrl+a"})"), resolved("null"));
  EXPECT_EQ(is_registered("ctrl+a"), resolved("true"));
  // Only the exact registered text removes it; afterwards no press reaches the page.
  EXPECT_EQ(call(R"({"cmd":"unregister","shortcut":"Ctrl+A"})"), resolved("null"));
  EXPECT_EQ(is_registered("Ctrl+A"), resolved("false"));
  EXPECT_TRUE(press("Ctrl+A").empty());
}

TEST_F(GlobalShortcutModule, RegisterAllStopsAtTheFirstFailure) {
  struct Case {
    std::string shortcuts, error;
    std::vector<std::string> held;
  };
  // Entries register in order and stop at the first failure without undoing earlier ones, so the
  // held list keeps each success before it. The repeated Alt+F1 fails on its second entry.
  // unregisterAll after each case clears what was left.
  const std::vector<Case> cases = {
      {R"(["Ctrl+1","Ctrl+Shift","Ctrl+2"])", "Unable to register accelerator (unknown VKCode for this char).", {"1"}},
      {R"(["Ctrl+3","Ctrl+Insert","Ctrl+4"])", "Couldn't identify \"Insert\" as a valid `KeyCode`", {"3"}},
      {R"(["Alt+F1","Alt+F1"])", "Unable to register accelerator with `RegisterHotKey`.", {"F1"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(R"({"cmd":"registerAll","shortcuts":)" + c.shortcuts + R"(,"handler":5})"), rejected(c.error))
        << c.shortcuts;
    EXPECT_EQ(held_keysyms(), c.held) << c.shortcuts;
    EXPECT_EQ(call(R"({"cmd":"unregisterAll"})"), resolved("null"));
  }
  EXPECT_EQ(call(R"({"cmd":"registerAll","shortcuts":["Ctrl+5","Ctrl+6"],"handler":5})"), resolved("null"));
  EXPECT_EQ(press("Ctrl+6"), (std::vector<std::string>{answer_script(5, "\"Ctrl+6\"")}));
  // An empty list registers nothing and still succeeds.
  EXPECT_EQ(call(R"({"cmd":"registerAll","shortcuts":[],"handler":5})"), resolved("null"));
  EXPECT_EQ(call(R"({"cmd":"unregisterAll"})"), resolved("null"));
  EXPECT_TRUE(hot_keys.held.empty());
  EXPECT_TRUE(press("Ctrl+5").empty());
}

TEST_F(GlobalShortcutModule, ClosedWindowHearsNothing) {
  EXPECT_EQ(register_text("Alt+K"), resolved("null"));
  window->mark_destroyed();
  // Once the window is destroyed, a press produces no script for it.
  EXPECT_TRUE(press("Alt+K").empty());
}

TEST_F(GlobalShortcutModule, ManyRegistrationsAndRemovalsLeaveNothingBehind) {
  // A thousand rounds of registering and removing one combination must leave nothing in the fake's
  // held keys or in the system list.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(register_text("Ctrl+Shift+F7"), resolved("null")) << i;
    ASSERT_EQ(call(R"({"cmd":"unregister","shortcut":"Ctrl+Shift+F7"})"), resolved("null")) << i;
  }
  EXPECT_TRUE(hot_keys.held.empty());
  EXPECT_TRUE(shortcuts.system_list().empty());
}

TEST_F(GlobalShortcutModule, MalformedCallsAreRefusedByTheReader) {
  struct Case {
    std::string message, error;
  };
  // The reader refuses a missing handler, a negative one (it must be a u64), a shortcuts value
  // that is not an array, and an unknown command, which is answered with the five known ones.
  const std::vector<Case> cases = {
      {R"({"cmd":"register","shortcut":"Ctrl+A"})", "missing field `handler`"},
      {R"({"cmd":"register","shortcut":"Ctrl+A","handler":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"cmd":"registerAll","shortcuts":"Ctrl+A","handler":1})",
       "invalid type: string \"Ctrl+A\", expected a sequence"},
      {R"({"cmd":"isRegistered"})", "missing field `shortcut`"},
      {R"({"cmd":"press"})",
       "unknown variant `press`, expected one of `register`, `registerAll`, `unregister`, `unregisterAll`, "
       "`isRegistered`"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.message), rejected(c.error)) << c.message;
}

}  // namespace
}  // namespace quillory::testing
