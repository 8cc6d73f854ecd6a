/*
 * Checks that parse_accelerator splits a "+"-separated shortcut text into a set of modifiers and
 * at most one key, or fails with an exact message, and that shortcut_id treats two texts as equal
 * only when they differ in letter case alone. Every token is matched without regard to case, and
 * spaces around a token are trimmed. Aliases and repeats of a modifier merge into one flag. The
 * key must come last. Some keys parse with a name but no keysym. The registry tests rely on these
 * same texts and messages.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/shortcut/accelerator.hpp"

namespace quillory::testing {
namespace {

// Expected modifier sets. Fields left out are false, so kNone is a text with no modifier at all.
constexpr Modifiers kNone{};
constexpr Modifiers kCtrl{.control = true};
constexpr Modifiers kCtrlShift{.shift = true, .control = true};

// One text and the outcome it must parse to. An empty key_name asserts that no key was parsed, not
// a key with an empty name.
struct Parsed {
  std::string text;
  Modifiers modifiers;
  std::string key_name;  // empty: no key
  std::string keysym;    // empty: no keysym
};

// The cases show the alias groups. Alt and Option both set alt. Super, Command and Cmd all set
// super. Every Ctrl/Control/CommandOr... spelling sets control. Punctuation and word spellings of
// a key, such as "`" and "backquote", give the same name and keysym.
TEST(ShortcutParse, TextsThatParse) {
  const std::vector<Parsed> cases = {
      {"CommandOrControl+Shift+K", kCtrlShift, "K", "k"},
      {" Ctrl + Q ", kCtrl, "Q", "q"},
      {"ctrl+shift+k", kCtrlShift, "K", "k"},
      {"CONTROL+CmdOrCtrl+a", kCtrl, "A", "a"},
      {"Shift+Alt+Option+Super+Command+Cmd+F1",
       {.shift = true, .alt = true, .super = true},
       "F1",
       "F1"},
      {"CommandOrCtrl+CmdOrControl+F24", kCtrl, "F24", "F24"},
      {"Ctrl+0", kCtrl, "0", "0"},
      {"Ctrl+9", kCtrl, "9", "9"},
      {"Ctrl+`", kCtrl, "BACKQUOTE", "grave"},
      {"Ctrl+backquote", kCtrl, "BACKQUOTE", "grave"},
      {"Ctrl+Backslash", kCtrl, "BACKSLASH", "backslash"},
      {"Ctrl+[", kCtrl, "BRACKETLEFT", "bracketleft"},
      {"Ctrl+BracketRight", kCtrl, "BRACKETRIGHT", "bracketright"},
      {"Ctrl+=", kCtrl, "EQUAL", "equal"},
      {"Ctrl+'", kCtrl, "QUOTE", "apostrophe"},
      {"Ctrl+;", kCtrl, "SEMICOLON", "semicolon"},
      {"Ctrl+/", kCtrl, "SLASH", "slash"},
      {"Ctrl+,", kCtrl, "COMMA", "comma"},
      {"Ctrl+-", kCtrl, "MINUS", "minus"},
      {"Ctrl+Period", kCtrl, "PERIOD", "period"},
      {"Esc", kNone, "ESCAPE", "Escape"},
      {"Ctrl+Escape", kCtrl, "ESCAPE", "Escape"},
      {"Enter", kNone, "ENTER", "Return"},
      {"Ctrl+PageUp", kCtrl, "PAGEUP", "Prior"},
      {"Ctrl+pagedown", kCtrl, "PAGEDOWN", "Next"},
      {"Ctrl+Space", kCtrl, "SPACE", "space"},
      {"Ctrl+PrintScreen", kCtrl, "PRINTSCREEN", "Print"},
      {"Ctrl+ContextMenu", kCtrl, "CONTEXTMENU", "Menu"},
      {"VolumeUp", kNone, "VOLUMEUP", "XF86AudioRaiseVolume"},
      {"MediaPlayPause", kNone, "MEDIAPLAYPAUSE", "XF86AudioPlay"},
      {"LaunchMail", kNone, "LAUNCHMAIL", "XF86Mail"},
      // Accepted here, refused when registered.
      {"Ctrl+Num5", kCtrl, "NUMPAD5", ""},
      {"Ctrl+Numpad5", kCtrl, "NUMPAD5", ""},
      {"NumSubstract", kNone, "NUMPADSUBTRACT", ""},
      {"F25", kNone, "F25", ""},
      {"F35", kNone, "F35", ""},
      {"Fn", kNone, "FN", ""},
      {"Ctrl+\\", kCtrl, "\\", ""},
      // Modifiers only: parses without a key.
      {"Ctrl+Shift", kCtrlShift, "", ""},
      {"Ctrl+Ctrl", kCtrl, "", ""},
  };
  // ASSERT stops at the first text that fails, after printing its error message, so the field
  // checks that follow never read a missing result.
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().value();
    EXPECT_EQ(parsed->modifiers, c.modifiers) << c.text;
    // A missing key is compared as an empty string. A case with key_name "" therefore passes only
    // when no key was parsed.
    EXPECT_EQ(parsed->key ? std::string(parsed->key->name) : "", c.key_name) << c.text;
    EXPECT_EQ(parsed->key ? std::string(parsed->key->keysym) : "", c.keysym) << c.text;
  }
}

// The order of the checks decides which message wins. Empty pieces are checked across the whole
// text first, so "Ctrl+A+" reports an empty token and not a bad format. A modifier or extra key
// after the key is a format error. A token that is not a modifier is looked up as the key, so
// "Meta+A" fails on "Meta" as a KeyCode.
TEST(ShortcutParse, FailureTexts) {
  struct Case {
    std::string text, error;
  };
  const std::vector<Case> cases = {
      {"Ctrl++", "Unexpected empty token while parsing accelerator"},
      {"", "Unexpected empty token while parsing accelerator"},
      {"+A", "Unexpected empty token while parsing accelerator"},
      {"Ctrl+ +A", "Unexpected empty token while parsing accelerator"},
      // An empty piece is found before the piece's place after the key is.
      {"Ctrl+A+", "Unexpected empty token while parsing accelerator"},
      {"Ctrl+A+B", "Unexpected accelerator string format: \"Ctrl+A+B\""},
      {"A+Ctrl", "Unexpected accelerator string format: \"A+Ctrl\""},
      {" Ctrl + A + B ", "Unexpected accelerator string format: \" Ctrl + A + B \""},
      {"Ctrl+Insert", "Couldn't identify \"Insert\" as a valid `KeyCode`"},
      {"Ctrl+ Insert ", "Couldn't identify \"Insert\" as a valid `KeyCode`"},
      {"F36", "Couldn't identify \"F36\" as a valid `KeyCode`"},
      {"F0", "Couldn't identify \"F0\" as a valid `KeyCode`"},
      {"Ctrl+AB", "Couldn't identify \"AB\" as a valid `KeyCode`"},
      {"Ctrl+é", "Couldn't identify \"é\" as a valid `KeyCode`"},
      {"Meta+A", "Couldn't identify \"Meta\" as a valid `KeyCode`"},
      {"Ctrl+Plus", "Couldn't identify \"Plus\" as a valid `KeyCode`"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    // Asserting failure first keeps error() from being read on a result that succeeded.
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.error().value(), c.error) << c.text;
  }
}

// The three ids are fixed values. The pairs show that the id follows the text itself and not the
// parsed combination.
TEST(ShortcutId, DependsOnTextUpToLetterCase) {
  // SipHash-1-3 of the upper-cased text and 0xFF, cross-checked with CPython's siphash13.
  EXPECT_EQ(shortcut_id("Ctrl+A"), 31751);
  EXPECT_EQ(shortcut_id("CommandOrControl+Shift+K"), 11330);
  EXPECT_EQ(shortcut_id(" Ctrl + Q "), 12190);

  // same says whether the two texts must give equal ids.
  struct Pair {
    std::string a, b;
    bool same;
  };
  // The false pairs parse to the same modifiers and key, yet differ in spacing, in how a modifier
  // is spelled, or in the order of the modifiers. Each of these changes the id.
  const std::vector<Pair> pairs = {
      {"Ctrl+A", "ctrl+a", true},
      {"Ctrl+A", "CTRL+A", true},
      {"commandorcontrol+shift+k", "COMMANDORCONTROL+SHIFT+K", true},
      {"Ctrl+A", "Ctrl + A", false},
      {"Ctrl+A", "Control+A", false},
      {"Ctrl+Shift+A", "Shift+Ctrl+A", false},
  };
  for (const auto& p : pairs) {
    // Only equality is compared here, so these pairs test the upper-casing rule and not the hash
    // values.
    EXPECT_EQ(shortcut_id(p.a) == shortcut_id(p.b), p.same) << p.a << " / " << p.b;
  }
}

}  // namespace
}  // namespace quillory::testing
