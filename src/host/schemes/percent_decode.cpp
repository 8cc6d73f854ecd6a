/*
 * Turns percent-encoded text into raw bytes, then checks or repairs those bytes as UTF-8.
 * percent_decode_bytes knows nothing of UTF-8. utf8_lossy and is_valid_utf8 both walk the bytes
 * with utf8_sequence one sequence at a time, and differ only in what they do with an ill-formed
 * one.
 */
#include "host/schemes/percent_decode.hpp"

#include <cstdint>

namespace quillory::schemes {
namespace {

// Value of one hex digit of either case, or -1, which the decoder reads as not a digit.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes there are ill-formed; in
// that case `bad` receives the length of the maximal ill-formed subpart (at least 1).
std::size_t utf8_sequence(std::string_view s, std::size_t at, std::size_t& bad) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(at);
  bad = 1;
  if (lead < 0x80) return 1;
  std::size_t need = 0;
  // These bound only the first continuation byte. The lead cases narrow them to shut out overlong
  // forms and code points past U+10FFFF: F4 90 is refused since 90 exceeds 8F.
  std::uint8_t low = 0x80, high = 0xBF;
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

}  // namespace

std::string percent_decode_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' needs two hex digits after it: "%41" becomes 'A', while "%zz" or a "%4" at the end
    // pass through unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t bad = 0;
    const std::size_t good = utf8_sequence(bytes, i, bad);
    if (good > 0) {
      out.append(bytes.substr(i, good));
      i += good;
    } else {
      // One replacement character per ill-formed stretch: E0 80 gives two, since 80 is below A0
      // and then fails again alone as a lead byte.
      out.append("\xEF\xBF\xBD");
      i += bad;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t bad = 0;
    const std::size_t good = utf8_sequence(bytes, i, bad);
    if (good == 0) return false;
    i += good;
  }
  return true;
}

}  // namespace quillory::schemes
