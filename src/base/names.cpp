/*
 * Walks the name one code point at a time and rejects it at the first malformed sequence or
 * disallowed character.
 */
#include "base/names.hpp"

#include "base/utf8.hpp"

namespace quillory::events {
bool is_valid_name(std::string_view utf8) {
  for (std::size_t at = 0; at < utf8.size();) {
    const auto code = utf8::decode(utf8, at);
    if (!code) return false;
    const char32_t c = *code;
    // `decode` has already moved `at` past this character, so `continue` still advances.
    if (c == '-' || c == '/' || c == ':' || c == '_') continue;
    if (!is_letter_or_number(c)) return false;
  }
  return true;
}

}  // namespace quillory::events
