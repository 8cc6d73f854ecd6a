/*
 * Maps upper-cased key tokens to the key's canonical name and the X keysym used to grab it.
 * find_key tries single letters and digits by their position in parallel strings, then the
 * function keys, then a linear search of kKeyTokens for punctuation, named keys and aliases.
 * Several tokens can share one Key, so "ESC" and "ESCAPE" both give ESCAPE with keysym "Escape".
 * Keys with an empty keysym parse, but the registry refuses them when they are registered.
 */
#include "services/shortcut/key_table.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace quillory {
namespace {

// One spelling the grammar accepts and the Key it stands for; the Key's views point at static
// text.
struct KeyToken {
  std::string_view token;
  Key key;
};

// Every token but the single letters, digits and function keys, which follow a pattern.
constexpr std::array kKeyTokens = {
    KeyToken{"`", {"BACKQUOTE", "grave"}},
    KeyToken{"BACKQUOTE", {"BACKQUOTE", "grave"}},
    KeyToken{"BACKSLASH", {"BACKSLASH", "backslash"}},
    KeyToken{"[", {"BRACKETLEFT", "bracketleft"}},
    KeyToken{"BRACKETLEFT", {"BRACKETLEFT", "bracketleft"}},
    KeyToken{"]", {"BRACKETRIGHT", "bracketright"}},
    KeyToken{"BRACKETRIGHT", {"BRACKETRIGHT", "bracketright"}},
    KeyToken{"=", {"EQUAL", "equal"}},
    KeyToken{"'", {"QUOTE", "apostrophe"}},
    KeyToken{"QUOTE", {"QUOTE", "apostrophe"}},
    KeyToken{";", {"SEMICOLON", "semicolon"}},
    KeyToken{"SEMICOLON", {"SEMICOLON", "semicolon"}},
    KeyToken{"/", {"SLASH", "slash"}},
    KeyToken{"SLASH", {"SLASH", "slash"}},
    KeyToken{",", {"COMMA", "comma"}},
    KeyToken{"COMMA", {"COMMA", "comma"}},
    KeyToken{"-", {"MINUS", "minus"}},
    KeyToken{".", {"PERIOD", "period"}},
    KeyToken{"PERIOD", {"PERIOD", "period"}},
    KeyToken{"BACKSPACE", {"BACKSPACE", "BackSpace"}},
    KeyToken{"TAB", {"TAB", "Tab"}},
    KeyToken{"ENTER", {"ENTER", "Return"}},
    KeyToken{"PAUSE", {"PAUSE", "Pause"}},
    KeyToken{"CAPSLOCK", {"CAPSLOCK", "Caps_Lock"}},
    KeyToken{"CONVERT", {"CONVERT", "Henkan_Mode"}},
    KeyToken{"ESCAPE", {"ESCAPE", "Escape"}},
    KeyToken{"ESC", {"ESCAPE", "Escape"}},
    KeyToken{"SPACE", {"SPACE", "space"}},
    KeyToken{"PAGEUP", {"PAGEUP", "Prior"}},
    KeyToken{"PAGEDOWN", {"PAGEDOWN", "Next"}},
    KeyToken{"END", {"END", "End"}},
    KeyToken{"HOME", {"HOME", "Home"}},
    KeyToken{"LEFT", {"LEFT", "Left"}},
    KeyToken{"UP", {"UP", "Up"}},
    KeyToken{"RIGHT", {"RIGHT", "Right"}},
    KeyToken{"DOWN", {"DOWN", "Down"}},
    KeyToken{"PRINTSCREEN", {"PRINTSCREEN", "Print"}},
    KeyToken{"DELETE", {"DELETE", "Delete"}},
    KeyToken{"HELP", {"HELP", "Help"}},
    KeyToken{"CONTEXTMENU", {"CONTEXTMENU", "Menu"}},
    KeyToken{"NUMLOCK", {"NUMLOCK", "Num_Lock"}},
    KeyToken{"SCROLLLOCK", {"SCROLLLOCK", "Scroll_Lock"}},
    KeyToken{"VOLUMEMUTE", {"VOLUMEMUTE", "XF86AudioMute"}},
    KeyToken{"VOLUMEDOWN", {"VOLUMEDOWN", "XF86AudioLowerVolume"}},
    KeyToken{"VOLUMEUP", {"VOLUMEUP", "XF86AudioRaiseVolume"}},
    KeyToken{"MEDIANEXTTRACK", {"MEDIANEXTTRACK", "XF86AudioNext"}},
    KeyToken{"MEDIAPREVIOUSTRACK", {"MEDIAPREVIOUSTRACK", "XF86AudioPrev"}},
    KeyToken{"MEDIAPLAYPAUSE", {"MEDIAPLAYPAUSE", "XF86AudioPlay"}},
    KeyToken{"LAUNCHMAIL", {"LAUNCHMAIL", "XF86Mail"}},
    // Accepted by the grammar, refused when registered: they have no keysym here.
    KeyToken{"\\", {"\\", ""}},
    KeyToken{"NUM0", {"NUMPAD0", ""}},
    KeyToken{"NUM1", {"NUMPAD1", ""}},
    KeyToken{"NUM2", {"NUMPAD2", ""}},
    KeyToken{"NUM3", {"NUMPAD3", ""}},
    KeyToken{"NUM4", {"NUMPAD4", ""}},
    KeyToken{"NUM5", {"NUMPAD5", ""}},
    KeyToken{"NUM6", {"NUMPAD6", ""}},
    KeyToken{"NUM7", {"NUMPAD7", ""}},
    KeyToken{"NUM8", {"NUMPAD8", ""}},
    KeyToken{"NUM9", {"NUMPAD9", ""}},
    KeyToken{"NUMPAD0", {"NUMPAD0", ""}},
    KeyToken{"NUMPAD1", {"NUMPAD1", ""}},
    KeyToken{"NUMPAD2", {"NUMPAD2", ""}},
    KeyToken{"NUMPAD3", {"NUMPAD3", ""}},
    KeyToken{"NUMPAD4", {"NUMPAD4", ""}},
    KeyToken{"NUMPAD5", {"NUMPAD5", ""}},
    KeyToken{"NUMPAD6", {"NUMPAD6", ""}},
    KeyToken{"NUMPAD7", {"NUMPAD7", ""}},
    KeyToken{"NUMPAD8", {"NUMPAD8", ""}},
    KeyToken{"NUMPAD9", {"NUMPAD9", ""}},
    KeyToken{"NUMADD", {"NUMPADADD", ""}},
    KeyToken{"NUMPADADD", {"NUMPADADD", ""}},
    KeyToken{"NUMBACKSPACE", {"NUMPADBACKSPACE", ""}},
    KeyToken{"NUMPADBACKSPACE", {"NUMPADBACKSPACE", ""}},
    KeyToken{"NUMCLEAR", {"NUMPADCLEAR", ""}},
    KeyToken{"NUMPADCLEAR", {"NUMPADCLEAR", ""}},
    KeyToken{"NUMCOMMA", {"NUMPADCOMMA", ""}},
    KeyToken{"NUMPADCOMMA", {"NUMPADCOMMA", ""}},
    KeyToken{"NUMDIVIDE", {"NUMPADDIVIDE", ""}},
    KeyToken{"NUMPADDIVIDE", {"NUMPADDIVIDE", ""}},
    // The misspelling is the token pages send.
    KeyToken{"NUMSUBSTRACT", {"NUMPADSUBTRACT", ""}},
    KeyToken{"NUMPADSUBSTRACT", {"NUMPADSUBTRACT", ""}},
    KeyToken{"NUMENTER", {"NUMPADENTER", ""}},
    KeyToken{"NUMPADENTER", {"NUMPADENTER", ""}},
    KeyToken{"FN", {"FN", ""}},
    KeyToken{"FNLOCK", {"FNLOCK", ""}},
    KeyToken{"SUSPEND", {"SUSPEND", ""}},
};

// kLetters and kLetterKeysyms are parallel: a letter's index in one gives its keysym in the other,
// so both must keep the same order and length.
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kLetterKeysyms = "abcdefghijklmnopqrstuvwxyz";
// Digits are their own keysym: "7" gives name "7" and keysym "7".
constexpr std::string_view kDigits = "0123456789";

// F1 to F24 have keysyms of the same name; F25 to F35 exist on no keyboard a hot key can use.
constexpr std::array<std::string_view, 35> kFunctionKeys = {
    "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10", "F11", "F12",
    "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24",
    "F25", "F26", "F27", "F28", "F29", "F30", "F31", "F32", "F33", "F34", "F35"};
// Indices 0 to 23 of kFunctionKeys, that is F1 to F24, carry a keysym; changing this count changes
// which function keys can be registered.
constexpr std::size_t kFunctionKeysWithKeysym = 24;

}  // namespace

std::optional<Key> find_key(std::string_view upper_token) {
  // Only one-byte tokens can be letters or digits; a lower-case "k" finds no letter, so callers
  // must upper-case first.
  if (upper_token.size() == 1) {
    if (auto at = kLetters.find(upper_token[0]); at != std::string_view::npos) {
      // "K" is found at index 10, giving Key{"K", "k"}.
      return Key{kLetters.substr(at, 1), kLetterKeysyms.substr(at, 1)};
    }
    if (auto at = kDigits.find(upper_token[0]); at != std::string_view::npos) {
      return Key{kDigits.substr(at, 1), kDigits.substr(at, 1)};
    }
  }
  // The whole token must equal a name: "F1" matches, "F1 " does not, which is why the parser trims
  // blanks first.
  auto function_key = std::find(kFunctionKeys.begin(), kFunctionKeys.end(), upper_token);
  if (function_key != kFunctionKeys.end()) {
    const auto index = static_cast<std::size_t>(function_key - kFunctionKeys.begin());
    // F25 sits at index 24, which is not below 24, so it gets an empty keysym: it parses but
    // cannot be registered.
    return Key{*function_key, index < kFunctionKeysWithKeysym ? *function_key : std::string_view{}};
  }
  // Linear search in table order; a token found in none of the three sets gives nullopt, which the
  // parser reports as an unidentified KeyCode.
  for (const auto& entry : kKeyTokens) {
    if (entry.token == upper_token) return entry.key;
  }
  return std::nullopt;
}

}  // namespace quillory
