/*
 * Table test of parse_byte_ranges: each case gives a Range header value and a file size, then
 * either the expected list of ranges or the error the parse must return. Each expected range is an
 * offset and a length, already clipped to the size; for example "bytes=500-499999" on 1000 bytes
 * gives offset 500 and length 500.
 */
#include "host/schemes/byte_range.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillory::schemes {
namespace {

struct RangeCase {
  std::string header;
  std::uint64_t size;
  std::vector<ByteRange> ranges;           // expected when `error` is empty
  // When set, the parse must fail with exactly this error.
  std::optional<ByteRangeError> error;
};

class ByteRangeTable : public testing::TestWithParam<RangeCase> {};

TEST_P(ByteRangeTable, ParsesAgainstTheSize) {
  const RangeCase& c = GetParam();
  const auto parsed = parse_byte_ranges(c.header, c.size);
  if (c.error) {
    ASSERT_FALSE(parsed.ok()) << c.header;
    EXPECT_EQ(parsed.error(), *c.error) << c.header;
  } else {
    ASSERT_TRUE(parsed.ok()) << c.header;
    EXPECT_EQ(parsed.value(), c.ranges) << c.header;
  }
}

constexpr auto kInvalid = ByteRangeError::Invalid;
constexpr auto kNoOverlap = ByteRangeError::NoOverlap;

// Worked cases: "-100" on 1000 bytes starts at 900, and in "50-60,0-1" on 10 bytes the first range
// lies past the end and is dropped. An empty header is a success with no ranges, while "bytes=" is
// Invalid. The unit is matched without regard to case, spaces around items and empty items are
// skipped, but a space inside a range, a '*' or a number too big to parse makes it Invalid.
// NoOverlap comes only when every range misses, which includes "-0" and any range on an empty
// file.
INSTANTIATE_TEST_SUITE_P(
    Rfc7233, ByteRangeTable,
    testing::Values(
        // Plain, clipped, open-ended and suffix ranges.
        RangeCase{"bytes=0-99", 1000, {{0, 100}}, {}},
        RangeCase{"bytes=500-499999", 1000, {{500, 500}}, {}},
        RangeCase{"bytes=999-999", 1000, {{999, 1}}, {}},
        RangeCase{"bytes=100-", 1000, {{100, 900}}, {}},
        RangeCase{"bytes=0-", 10'000'000, {{0, 10'000'000}}, {}},
        RangeCase{"bytes=-100", 1000, {{900, 100}}, {}},
        RangeCase{"bytes=-5000", 1000, {{0, 1000}}, {}},
        RangeCase{"BYTES=1-2", 10, {{1, 2}}, {}},
        // Several ranges, in the order given; unsatisfiable ones are left out.
        RangeCase{"bytes=0-0, -1", 10, {{0, 1}, {9, 1}}, {}},
        RangeCase{"bytes= 2-3 ,, 5-", 10, {{2, 2}, {5, 5}}, {}},
        RangeCase{"bytes=50-60,0-1", 10, {{0, 2}}, {}},
        // No header value: no range at all.
        RangeCase{"", 10, {}, {}},
        // Malformed.
        RangeCase{"bytes=", 10, {}, kInvalid},
        RangeCase{"bytes=,", 10, {}, kInvalid},
        RangeCase{"items=0-1", 10, {}, kInvalid},
        RangeCase{"bytes 0-1", 10, {}, kInvalid},
        RangeCase{"bytes=5", 10, {}, kInvalid},
        RangeCase{"bytes=5-1", 10, {}, kInvalid},
        RangeCase{"bytes=-", 10, {}, kInvalid},
        RangeCase{"bytes=a-b", 10, {}, kInvalid},
        RangeCase{"bytes=+1-2", 10, {}, kInvalid},
        RangeCase{"bytes=1 - 2", 10, {}, kInvalid},
        RangeCase{"bytes=--1", 10, {}, kInvalid},
        RangeCase{"bytes=0-1,x", 10, {}, kInvalid},
        RangeCase{"bytes=0-*", 10, {}, kInvalid},
        RangeCase{"bytes=99999999999999999999-", 10, {}, kInvalid},
        // Well-formed, but nothing overlaps.
        RangeCase{"bytes=10-20", 10, {}, kNoOverlap},
        RangeCase{"bytes=-0", 10, {}, kNoOverlap},
        RangeCase{"bytes=0-", 0, {}, kNoOverlap},
        RangeCase{"bytes=-5", 0, {}, kNoOverlap}));

}  // namespace
}  // namespace quillory::schemes
