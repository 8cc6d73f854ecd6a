#pragma once
// The one rule for event names and window labels: Unicode letters and numbers plus "-", "/",
// ":" and "_". Names pass unescaped into page scripts between single quotes, so this rule is
// also what keeps those scripts well formed.
#include <string_view>

namespace quillory::events {

inline constexpr std::string_view kInvalidEventName =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
inline constexpr std::string_view kInvalidWindowLabel =
    "Window label must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// Any thread. True for a code point of the general categories L (letters) and N (numbers);
// below U+0080 only A-Z, a-z and 0-9.
bool is_letter_or_number(char32_t code_point);

// Any thread. True when every character of the UTF-8 text is a letter or number or one of
// "-", "/", ":", "_". The empty text is valid; malformed UTF-8 is not.
bool is_valid_name(std::string_view utf8);

}  // namespace quillory::events
