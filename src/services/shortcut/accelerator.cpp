/*
 * Parses shortcut texts into modifiers and one key, and derives a 16-bit identifier from a text.
 * The parser splits on '+', trims each piece, upper-cases it and tries it first as a modifier
 * token, then as a key through find_key; once a key is set, any further piece fails. shortcut_id
 * hashes the upper-cased text, so texts differing only in letter case get one identifier.
 */
#include "services/shortcut/accelerator.hpp"

#include <array>

#include "services/shortcut/siphash.hpp"

namespace quillory {
namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";

std::string_view trim_blanks(std::string_view piece) {
  const auto first = piece.find_first_not_of(kBlanks);
  // An all-blank piece becomes empty, which the parser rejects.
  if (first == std::string_view::npos) return {};
  const auto last = piece.find_last_not_of(kBlanks);
  return piece.substr(first, last - first + 1);
}

enum class Modifier { Shift, Control, Alt, Super };

struct ModifierToken {
  std::string_view token;
  Modifier modifier;
};

constexpr std::array kModifierTokens = {
    ModifierToken{"SHIFT", Modifier::Shift},
    ModifierToken{"CONTROL", Modifier::Control},
    ModifierToken{"CTRL", Modifier::Control},
    ModifierToken{"COMMANDORCONTROL", Modifier::Control},
    ModifierToken{"COMMANDORCTRL", Modifier::Control},
    ModifierToken{"CMDORCTRL", Modifier::Control},
    ModifierToken{"CMDORCONTROL", Modifier::Control},
    ModifierToken{"ALT", Modifier::Alt},
    ModifierToken{"OPTION", Modifier::Alt},
    ModifierToken{"SUPER", Modifier::Super},
    ModifierToken{"COMMAND", Modifier::Super},
    ModifierToken{"CMD", Modifier::Super},
};

// A repeated modifier just sets the same flag again, so "Ctrl+Control+K" parses.
bool add_modifier(std::string_view upper_token, Modifiers& modifiers) {
  for (const auto& entry : kModifierTokens) {
    if (entry.token != upper_token) continue;
    switch (entry.modifier) {
      case Modifier::Shift: modifiers.shift = true; break;
      case Modifier::Control: modifiers.control = true; break;
      case Modifier::Alt: modifiers.alt = true; break;
      case Modifier::Super: modifiers.super = true; break;
    }
    return true;
  }
  return false;
}

}  // namespace

std::string to_upper_ascii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

Result<Accelerator> parse_accelerator(std::string_view text) {
  Accelerator accelerator;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find('+', start);
    const auto piece =
        trim_blanks(text.substr(start, end == std::string_view::npos ? end : end - start));
    // Catches an empty text, "A++B" and a trailing "+" as in "Ctrl+".
    if (piece.empty()) return Error::other("Unexpected empty token while parsing accelerator");
    // Checked before the piece is examined, so "K+Shift" fails even though SHIFT is a modifier.
    if (accelerator.key) {
      return Error::other("Unexpected accelerator string format: \"" + std::string(text) + "\"");
    }
    const auto upper = to_upper_ascii(piece);
    if (!add_modifier(upper, accelerator.modifiers)) {
      accelerator.key = find_key(upper);
      if (!accelerator.key) {
        return Error::other("Couldn't identify \"" + std::string(piece) +
                            "\" as a valid `KeyCode`");
      }
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return accelerator;
}

std::uint16_t shortcut_id(std::string_view text) {
  auto bytes = to_upper_ascii(text);
  // The appended byte is part of the hashed input; changing it changes every identifier.
  bytes.push_back(static_cast<char>(0xff));
  // Only the low 16 bits are kept, so different texts can share an identifier.
  return static_cast<std::uint16_t>(siphash13(bytes) & 0xffff);
}

}  // namespace quillory
