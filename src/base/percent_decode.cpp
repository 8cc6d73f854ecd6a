/*
 * Turns percent-escaped URL text into raw bytes in one pass, then into UTF-8 text by replacing
 * each ill-formed stretch with U+FFFD, using the shared decoder's sequence lengths.
 */
#include "base/percent_decode.hpp"

#include "base/utf8.hpp"

#include <cstdint>

namespace quillory::schemes {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


}  // namespace

std::string percent_decode_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be there and be hex: for "%4g", or "%4" at the end, only the "%" is copied
    // and the scan moves on one byte.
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
    const std::size_t good = utf8::sequence_length(bytes, i, bad);
    if (good > 0) {
      out.append(bytes.substr(i, good));
      i += good;
    } else {
      // The UTF-8 bytes of U+FFFD; `bad` is at least 1, so the loop always advances.
      out.append("\xEF\xBF\xBD");
      i += bad;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) { return utf8::is_valid(bytes); }

}  // namespace quillory::schemes
