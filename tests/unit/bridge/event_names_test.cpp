#include <gtest/gtest.h>

#include "base/names.hpp"

namespace quillory::events {
namespace {

TEST(EventNames, AcceptsLettersNumbersAndFourMarks) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"bridge://close-requested", true},
      {"a-b/c:d_e", true},
      {"Event42", true},
      {"事件", true},              // Chinese characters are letters
      {"événement", true},         // Latin letters beyond ASCII
      {"٣٤", true},                // Arabic-Indic digits are numbers
      {"Ⅻ", true},                 // a letter-like number (Nl)
      {"has blank", false},
      {"tab\t", false},
      {"dot.", false},
      {"quote'", false},           // would end the quoted name in a page script
      {"back\\slash", false},
      {"plus+", false},
      {"\xC2\xA0", false},         // no-break space
      {"\xE3\x80\x80", false},     // ideographic space
      {"😀", false},               // a symbol, not a letter
      {"\xC3", false},             // truncated UTF-8
      {"\xC0\xAF", false},         // overlong "/"
      {"\xED\xA0\x80", false},     // a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_name(c.text), c.valid) << c.text;
}

TEST(EventNames, ClassifiesCodePointsAtRangeEdges) {
  EXPECT_TRUE(is_letter_or_number(U'z'));
  EXPECT_FALSE(is_letter_or_number(U'{'));
  EXPECT_FALSE(is_letter_or_number(U'\u00A9'));  // copyright sign
  EXPECT_TRUE(is_letter_or_number(U'\u00AA'));   // first range of the table
  EXPECT_TRUE(is_letter_or_number(U'\u4E00'));   // first CJK ideograph
  EXPECT_TRUE(is_letter_or_number(U'\U00030000'));  // CJK extension G, in the last range
  EXPECT_FALSE(is_letter_or_number(U'\U0010FFFF'));
}

}  // namespace
}  // namespace quillory::events
