// Cutting output into lines: where a line ends depends on what each read delivered.
#include <gtest/gtest.h>

#include "services/shell/line_cutter.hpp"

namespace quillory::testing {
namespace {

using shell::LineCutter;

// One table row: the reads are fed to the cutter in this order, lines are the expected output, and
// label names the row when a check fails.
struct CutCase {
  const char* label;
  std::vector<std::string> reads;
  std::vector<std::string> lines;
};

// Collects what each feed call returns, then asks finish for the text left after the last
// delimiter. For reads "ab", "cd", "e\nf", the feeds give nothing, nothing and "abcde", and finish
// gives "f".
std::vector<std::string> cut(const std::vector<std::string>& reads) {
  LineCutter cutter;
  std::vector<std::string> lines;
  for (const auto& read : reads) {
    for (auto& line : cutter.feed(read)) lines.push_back(std::move(line));
  }
  if (auto last = cutter.finish()) lines.push_back(std::move(*last));
  return lines;
}

TEST(LineCutter, Table) {
  const std::vector<CutCase> cases = {
      {"one line", {"a\n"}, {"a"}},
      {"CR LF in one read keeps the CR", {"one\r\ntwo\n"}, {"one\r", "two"}},
      {"lone CR ends a line and stays", {"a\rb\r"}, {"a\r", "b\r"}},
      {"LF anywhere in the read wins over an earlier CR", {"a\rb\nc\n"}, {"a\rb", "c"}},
      {"CR LF split across reads gives an empty line", {"a\r", "\n"}, {"a\r", ""}},
      {"line spread over reads", {"ab", "cd", "e\nf"}, {"abcde", "f"}},
      {"last line without delimiter", {"x\ntail"}, {"x", "tail"}},
      {"empty lines", {"\n\n"}, {"", ""}},
      {"no output", {}, {}},
      {"CR then text then LF in a later read", {"a\rb", "c\n"}, {"a\r", "bc"}},
      {"bytes are kept as they are", {std::string("\xff\x00z\n", 4)}, {std::string("\xff\x00z", 3)}},
  };
  // The label is streamed after the comparison so a failing row can be identified among the
  // others.
  for (const auto& c : cases) EXPECT_EQ(cut(c.reads), c.lines) << c.label;
}

// A second finish returns nullopt, so code that calls finish again at the end of a stream cannot
// emit the tail twice.
TEST(LineCutter, FinishTwiceGivesTheLastLineOnce) {
  LineCutter cutter;
  EXPECT_TRUE(cutter.feed("abc").empty());
  EXPECT_EQ(cutter.finish(), std::optional<std::string>("abc"));
  EXPECT_EQ(cutter.finish(), std::nullopt);
}

// The check returns nullopt for valid text, the empty string included. Otherwise it names the
// length of the bad sequence and the byte index where it starts, or reports a sequence cut off by
// the end of the text as incomplete.
TEST(Utf8Check, Table) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"plain", std::nullopt},
      {"", std::nullopt},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", std::nullopt},
      {"ab\xff", "invalid UTF-8 sequence of 1 byte at index 2"},
      {"\xc0\xaf", "invalid UTF-8 sequence of 1 byte at index 0"},      // overlong
      {"\xed\xa0\x80", "invalid UTF-8 sequence of 1 byte at index 0"},  // surrogate
      {"\xf4\x90\x80\x80", "invalid UTF-8 sequence of 1 byte at index 0"},  // past U+10FFFF
      {"x\xe2\x82z", "invalid UTF-8 sequence of 2 bytes at index 1"},
      {"x\xe2\x82", "incomplete UTF-8 sequence at index 1"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(shell::describe_invalid_utf8(text), expected) << text;
}

}  // namespace
}  // namespace quillory::testing
