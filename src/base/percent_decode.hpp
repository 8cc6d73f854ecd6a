#pragma once
// Percent-decoding of URL paths into UTF-8 text.
#include <string>
#include <string_view>

namespace quillory::schemes {

// Decodes every "%XY" with two hex digits into its byte; a "%" not followed by two hex digits
// stays as it is. Decoding happens once: "%252e" becomes "%2e", never ".".
std::string percent_decode_bytes(std::string_view text);

// Replaces each invalid UTF-8 sequence (each maximal ill-formed subpart) by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// True when `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// `percent_decode_bytes` followed by `utf8_lossy`.
inline std::string percent_decode_lossy(std::string_view text) {
  return utf8_lossy(percent_decode_bytes(text));
}

}  // namespace quillory::schemes
