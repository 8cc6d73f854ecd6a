#pragma once
// The HTTP "Range" header for the bytes unit (RFC 7233, section 2.1 and 3.1).
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace quillory::schemes {

// A satisfiable range of a resource: never empty, never past its end.
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

enum class ByteRangeError {
  Invalid,    // not a bytes range header, or a malformed range in it
  NoOverlap,  // well-formed, but no range overlaps a resource of this size
};

// Parses `header` against a resource of `size` bytes. The ranges come in the order the header
// lists them, each clipped to the resource: "a-b" ends at the last byte at most, "a-" runs to
// the end, "-n" is the last n bytes (all of them when n exceeds the size). Ranges that start
// past the end are left out; when none is left the answer is `NoOverlap`. An empty header yields
// no range at all. The unit name is matched without regard to case; whitespace is allowed
// around the list's elements and empty elements are skipped.
Result<std::vector<ByteRange>, ByteRangeError> parse_byte_ranges(std::string_view header, std::uint64_t size);

}  // namespace quillory::schemes
