#pragma once
// Shortcut texts such as "CommandOrControl+Shift+K": modifier tokens, then one key token,
// separated by "+", blanks around tokens ignored, letter case ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "services/shortcut/key_table.hpp"

namespace quillory {

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool super = false;  // the Windows / Command key

  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// A parsed shortcut text. A text of modifiers only parses, with no key; registering it fails.
struct Accelerator {
  Modifiers modifiers;
  std::optional<Key> key;

  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// Parses a shortcut text. Failures carry the page's texts: "Unexpected empty token while
// parsing accelerator", `Unexpected accelerator string format: "<text>"` for a token after the
// key, and `Couldn't identify "<token>" as a valid `KeyCode`` for an unknown token.
Result<Accelerator> parse_accelerator(std::string_view text);

// The 16-bit identifier of a shortcut text: the low bits of the SipHash-1-3 (zero keys) of the
// upper-cased text's bytes followed by one 0xFF byte. Texts that differ only in letter case
// share it; any other difference, blanks included, gives another.
std::uint16_t shortcut_id(std::string_view text);

// ASCII upper-casing; other bytes, UTF-8 sequences included, are kept.
std::string to_upper_ascii(std::string_view text);

}  // namespace quillory
