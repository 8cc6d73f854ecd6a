/*
 * Checks and decodes UTF-8 sequence by sequence. The lead byte fixes the length and the allowed
 * range of the second byte, and every later byte must be a continuation byte. Decoding and
 * whole-text validation both build on this length check.
 */
#include "base/utf8.hpp"

#include <cstdint>

namespace quillory::utf8 {

// Length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes there are ill-formed; in
// that case `bad` receives the length of the maximal ill-formed subpart (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t at, std::size_t& bad) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(at);
  bad = 1;
  if (lead < 0x80) return 1;
  std::size_t need = 0;
  std::uint8_t low = 0x80, high = 0xBF;
  // C0, C1 and F5 and above fall to the else branch with bad = 1, because they could only start
  // overlong forms or values past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    // A sequence cut off by the end of the text reports the bytes it has: E2 82 at the end gives
    // bad = 2.
    if (at + k >= s.size()) {
      bad = k;
      return 0;
    }
    const std::uint8_t b = byte(at + k);
    const std::uint8_t lo = k == 1 ? low : 0x80;
    const std::uint8_t hi = k == 1 ? high : 0xBF;
    if (b < lo || b > hi) {
      bad = k;
      return 0;
    }
  }
  return need + 1;
}

std::optional<char32_t> decode(std::string_view text, std::size_t& at) {
  std::size_t bad = 0;
  const std::size_t length = sequence_length(text, at, bad);
  if (length == 0) return std::nullopt;
  const auto lead = static_cast<std::uint8_t>(text[at]);
  // E2 82 AC keeps 0x2 from the lead, then appends 0x02 and 0x2C six bits at a time, giving
  // 0x20AC.
  char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : length == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
  for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<std::uint8_t>(text[at + k]) & 0x3Fu);
  at += length;
  return code;
}

bool is_valid(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!decode(text, at)) return false;
  }
  return true;
}

}  // namespace quillory::utf8
