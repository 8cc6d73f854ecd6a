/*
 * Parses the bytes unit of an HTTP Range header into ranges clipped to a resource size. The header
 * is split at commas, and each trimmed element is read as a suffix "-n" or as "a-" or "a-b".
 * Ranges that cannot be satisfied are dropped rather than rejected, but any malformed element
 * fails the whole header.
 */
#include "host/schemes/byte_range.hpp"

#include <charconv>
#include <optional>

namespace quillory::schemes {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// 1*DIGIT, without sign or whitespace; nullopt on anything else or on overflow.
std::optional<std::uint64_t> parse_digits(std::string_view text) {
  // The digit loop leaves from_chars only overflow to report; for example, twenty nines exceed
  // uint64 and give nullopt.
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool starts_with_bytes_unit(std::string_view header) {
  constexpr std::string_view unit = "bytes=";
  if (header.size() < unit.size()) return false;
  for (std::size_t i = 0; i < unit.size(); ++i) {
    char c = header[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != unit[i]) return false;
  }
  return true;
}

}  // namespace

Result<std::vector<ByteRange>, ByteRangeError> parse_byte_ranges(std::string_view header, std::uint64_t size) {
  std::vector<ByteRange> ranges;
  if (header.empty()) return ranges;
  if (!starts_with_bytes_unit(header)) return ByteRangeError::Invalid;

  // 6 is the length of "bytes=", whose presence, in any case, was checked above.
  std::string_view rest = header.substr(6);
  bool any_element = false;
  while (true) {
    const auto comma = rest.find(',');
    const std::string_view element = trim(rest.substr(0, comma));
    if (!element.empty()) {
      any_element = true;
      const auto dash = element.find('-');
      if (dash == std::string_view::npos) return ByteRangeError::Invalid;
      const std::string_view first = element.substr(0, dash);
      const std::string_view last = element.substr(dash + 1);
      if (first.empty()) {
        // A suffix: the last n bytes.
        const auto suffix = parse_digits(last);
        if (!suffix) return ByteRangeError::Invalid;
        if (*suffix > 0 && size > 0) {
          // With a size of 1000, "-300" gives start 700 and length 300, while "-5000" clips to the
          // whole file from start 0; "-0", or an empty resource, adds nothing.
          const std::uint64_t length = *suffix < size ? *suffix : size;
          ranges.push_back({size - length, length});
        }
      } else {
        const auto start = parse_digits(first);
        if (!start) return ByteRangeError::Invalid;
        // For an empty resource `end` stays 0, but no range is added, because `*start < size`
        // cannot hold.
        std::uint64_t end = size == 0 ? 0 : size - 1;
        if (!last.empty()) {
          const auto given_end = parse_digits(last);
          if (!given_end || *given_end < *start) return ByteRangeError::Invalid;
          if (*given_end < end) end = *given_end;
        }
        // With a size of 1000, "500-2000" ends at 999 and gives start 500 and length 500; "1000-"
        // starts past the end and is left out.
        if (*start < size) ranges.push_back({*start, end - *start + 1});
      }
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // A header holding only "bytes=" or commas is Invalid, while well-formed ranges that all miss
  // give NoOverlap.
  if (!any_element) return ByteRangeError::Invalid;
  if (ranges.empty()) return ByteRangeError::NoOverlap;
  return ranges;
}

}  // namespace quillory::schemes
