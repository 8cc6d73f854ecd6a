#include "base/names.hpp"

#include <cstdint>

namespace quillory::events {
namespace {

// Decodes one code point at `at` and advances past it; false on malformed UTF-8 (overlong
// forms, surrogates, values past U+10FFFF, truncated sequences).
bool decode(std::string_view text, std::size_t& at, char32_t& out) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    out = lead;
    ++at;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, out = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, out = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, out = lead & 0x07, minimum = 0x10000;
  } else {
    return false;
  }
  if (text.size() - at < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    out = (out << 6) | (next & 0x3F);
  }
  if (out < minimum || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF)) return false;
  at += length;
  return true;
}

}  // namespace

bool is_valid_name(std::string_view utf8) {
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t c = 0;
    if (!decode(utf8, at, c)) return false;
    if (c == '-' || c == '/' || c == ':' || c == '_') continue;
    if (!is_letter_or_number(c)) return false;
  }
  return true;
}

}  // namespace quillory::events
