// Window labels, event names and UTF-8 validity follow one rule wherever they are checked.
#include <gtest/gtest.h>

#include <string>

#include "base/names.hpp"
#include "base/utf8.hpp"
#include "host/window_preparation.hpp"
#include "services/paths/path_rules.hpp"

namespace quillory {
namespace {

TEST(LabelRule, StartUpAndPagesJudgeEveryLabelAlike) {
  const struct {
    std::string label;
    bool valid;
  } cases[] = {
      {"main", true},
      {"a-b/c:d_e", true},
      {"a\xC2\xB2", true},           // U+00B2 superscript two: a number (No)
      {"a\xE0\xA4\xBE", false},      // U+093E, a spacing mark (Mc): neither letter nor number
      {"\xC0\xAF", false},           // overlong "/"
      {"\xED\xA0\x80", false},       // a surrogate
      {"a b", false},
      {"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(events::is_valid_name(c.label), c.valid) << c.label;
    EXPECT_EQ(check_window_label(c.label).ok(), c.valid) << c.label;
  }
}

TEST(Utf8, OneDecoderForEveryCheck) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"plain", true},         {"\xC3\xA9", true},     {"\xF0\x9F\x98\x80", true}, {"\xC0\xAF", false},
      {"\xE0\x80\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xE2\x82", false},
      {"\xFF", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::is_valid(c.text), c.valid) << c.text;
    EXPECT_EQ(paths::is_valid_utf8(c.text), c.valid) << c.text;
  }
  std::size_t at = 0;
  EXPECT_EQ(utf8::decode("\xE2\x82\xAC!", at), char32_t{0x20AC});
  EXPECT_EQ(at, 3u);
  at = 0;
  EXPECT_EQ(utf8::decode("\xC0\xAF", at), std::nullopt);
  EXPECT_EQ(at, 0u);
}

}  // namespace
}  // namespace quillory
