// The HTTP Range header parser.
//
// Input: a size selector byte, then the header. Invariants: every range lies inside the
// resource and is not empty; whether a header is well-formed does not depend on the size; the
// unit's letter case does not matter; writing the ranges out as a header reads back the same.
#include <string>

#include "fuzz_support.hpp"
#include "host/schemes/byte_range.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillory;
  using namespace quillory::fuzz;
  using schemes::ByteRangeError;
  using schemes::parse_byte_ranges;
  if (size == 0) return 0;
  static constexpr std::uint64_t kSizes[] = {0, 1, 2, 10, 100, 1000, 65536, 1ull << 32, UINT64_MAX - 1, UINT64_MAX};
  const std::uint64_t resource = kSizes[data[0] % std::size(kSizes)];
  const std::string_view header = as_text(data + 1, size - 1);

  const auto ranges = parse_byte_ranges(header, resource);
  if (header.empty()) check(ranges.ok() && ranges.value().empty(), "an empty header yields no range");

  const auto at_zero = parse_byte_ranges(header, 0);
  const auto at_max = parse_byte_ranges(header, UINT64_MAX);
  const auto invalid = [](const auto& r) { return !r.ok() && r.error() == ByteRangeError::Invalid; };
  check(invalid(ranges) == invalid(at_zero) && invalid(ranges) == invalid(at_max),
        "well-formedness does not depend on the size", header);

  std::string upper(header);
  for (std::size_t i = 0; i < upper.size() && i < 5; ++i) {
    if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
  }
  const auto upper_ranges = parse_byte_ranges(upper, resource);
  check(upper_ranges.ok() == ranges.ok() && (!ranges.ok() ? upper_ranges.error() == ranges.error()
                                                           : upper_ranges.value() == ranges.value()),
        "the unit's letter case does not matter", header);

  if (!ranges.ok() || ranges.value().empty()) return 0;
  std::string written = "bytes=";
  for (const auto& range : ranges.value()) {
    check(range.length > 0, "no empty range", header);
    check(range.start < resource, "a range starts inside the resource", header);
    check(range.length <= resource - range.start, "a range ends inside the resource", header);
    if (written.size() > 6) written += ",";
    written += std::to_string(range.start) + "-" + std::to_string(range.start + range.length - 1);
  }
  const auto again = parse_byte_ranges(written, resource);
  check(again.ok() && again.value() == ranges.value(), "written ranges read back the same", written);
  return 0;
}
