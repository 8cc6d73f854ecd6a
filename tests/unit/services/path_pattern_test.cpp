/*
 * Checks PathPattern, the path glob, through the matches helper: a table of matching rules, the
 * Windows syntax that accepts either separator, compile errors with their positions, and long or
 * repetitive inputs. Unlike the URL glob, "*", "?" and sets here never match a separator, and "**"
 * must stand as a whole path component.
 */
#include <gtest/gtest.h>

#include "services/paths/path_pattern.hpp"

namespace quillory::testing {
namespace {

// A pattern that fails to compile is reported as a failure against that pattern, yet the helper
// still returns false, so a table loop goes on to the remaining rows.
bool matches(std::string_view pattern, std::string_view path, PatternSyntax syntax = {}) {
  auto compiled = PathPattern::compile(pattern, syntax);
  EXPECT_TRUE(compiled.ok()) << pattern;
  return compiled.ok() && compiled.value().matches(path);
}

TEST(PathPattern, MatchingRules) {
  struct Case {
    std::string pattern, path;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"/d/*", "/d/a.txt", true},
      {"/d/*", "/d/sub/a.txt", false},
      {"/d/*", "/d", false},
      {"/d/**", "/d/sub/a.txt", true},
      {"/d/**", "/d", false},
      {"/d/**", "/e/x", false},
      {"/d/**/x", "/d/x", true},
      {"/d/**/x", "/d/a/b/x", true},
      {"/d/**/x", "/d/a/bx", false},
      {"/d/**/x", "/dx", false},
      {"**/x", "x", true},
      {"**/x", "a/b/x", true},
      {"**", "/any/thing", true},
      {"/d/?.txt", "/d/a.txt", true},
      {"/d/?", "/d/é", true},
      {"/d?x", "/d/x", false},
      {"/d/a*b", "/d/a/b", false},
      {"/d/[x]", "/d/x", true},
      {"/d/[x]", "/d/[x]", false},
      {"/d/[!x]", "/d/y", true},
      {"/d/[!x]", "/d/x", false},
      {"/d/[a-c]", "/d/b", true},
      {"/d/[a-c]", "/d/d", false},
      {"/d/[]]", "/d/]", true},
      {"/d/[!]]", "/d/a", true},
      {"/d/[!]]", "/d/]", false},
      {"/d/a[/]b", "/d/a/b", false},
      {"/d/a[!x]b", "/d/a/b", false},
      {"/d/a.txt", "/d/A.txt", false},
      {"/d/a", "/d/ab", false},
      {"/d/a", "/x/d/a", false},
      {"/d/a\\b", "/d/a\\b", true},
      {"/d/a\\b", "/d/a/b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(matches(c.pattern, c.path), c.expected) << c.pattern << " ~ " << c.path;
}

// With backslash_separates set, "\" and "/" are interchangeable in both the pattern and the path,
// but "*" still stops at either of them and case still counts.
TEST(PathPattern, WindowsSyntaxTakesEitherSeparator) {
  const PatternSyntax windows{.backslash_separates = true};
  EXPECT_TRUE(matches("C:\\d\\*", "C:/d/a.txt", windows));
  EXPECT_TRUE(matches("C:/d/**", "C:\\d\\a\\b", windows));
  EXPECT_TRUE(matches("C:\\d\\**\\x", "C:\\d\\x", windows));
  EXPECT_FALSE(matches("C:\\d\\*", "C:\\d\\sub\\a.txt", windows));
  EXPECT_FALSE(matches("C:\\d\\x.txt", "C:\\D\\X.TXT", windows));
}

TEST(PathPattern, CompileErrorsNameTheirPosition) {
  const std::string wildcards = "wildcards are either regular `*` or recursive `**`";
  const std::string recursive = "recursive wildcards must form a single path component";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/d/***", "5: " + wildcards},
      {"****", "2: " + wildcards},
      {"/d/a**", "3: " + recursive},
      {"/d/**a", "5: " + recursive},
      {"/d/[a", "3: invalid range pattern"},
      {"/d/[]", "3: invalid range pattern"},
      {"/d/[!]", "3: invalid range pattern"},
      {"/é/[", "3: invalid range pattern"},
  };
  for (const auto& [pattern, message] : cases) {
    auto compiled = PathPattern::compile(pattern);
    ASSERT_FALSE(compiled.ok()) << pattern;
    EXPECT_EQ(compiled.error(), "Pattern syntax error near position " + message) << pattern;
  }
}

// The path holds 4000 "a" characters; the first pattern needs a final "b" that never comes, which
// forces every placement of the eleven "*" pieces to be ruled out.
TEST(PathPattern, ManyStarsDoNotBacktrack) {
  // A backtracking matcher takes exponential time on this; a table of states does not.
  const std::string path = "/d/" + std::string(4000, 'a');
  EXPECT_FALSE(matches("/d/*a*a*a*a*a*a*a*a*a*a*a*b", path));
  EXPECT_TRUE(matches("/d/*a*a*a*a*a*a*a*a*a*a*a*a", path));
}

TEST(PathPattern, FloatingPiecesAndGroupsFindTheirPlace) {
  // Pieces between two "*" and component runs between two "**" are searched for; these cases
  // have near misses before the place that matches, and pieces longer than one machine word.
  const std::string a70(70, 'a');
  const std::string path = "/d/" + std::string(200, 'a') + "b" + std::string(10, 'a');
  struct Case {
    std::string pattern, path;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"/d/*aab*", "/d/aaaabaa", true},
      {"/d/*aab*", "/d/aaaaaaa", false},
      {"/d/*a?b*", "/d/aaaxbaa", true},
      {"/d/*[ab]?b*x", "/d/aaaabx", true},
      {"/d/*[ab]?b*x", "/d/aaaabb", false},
      {"/d/*" + a70 + "b*", path, true},
      {"/d/*" + a70 + "?b*", path, true},
      {"/d/*" + a70 + "?c*", path, false},
      {"/d/*b" + a70 + "*", path, false},
      {"/d/*" + a70 + "*" + a70 + "*", path, true},
      {"**/a/a/b/**", "/a/a/a/b/c", true},
      {"**/a/a/b/**", "/a/a/a/b", false},
      {"**/a/a/b/**/x", "/a/a/b/a/a/b/x", true},
      {"**/a/?/b/**/b", "/a/a/a/b/b", true},
      {"**/a/?/b/**/b", "/a/a/a/b", false},
      {"/**/x/**/y/**/z", "/x/y/z", true},
      {"/**/x/**/y/**/z", "/p/x/q/y/z", true},
      {"/**/x/**/y/**/z", "//x/y/z", true},
      {"/**/x/**/y/**/z", "/y/x/z", false},
      {"/**/x/**/y/**/z", "x/y/z", false},
      {"**/x/**/y/**/z", "/x/y/z", true},
      {"**/x/**/y/**", "/y/x/y/", true},
  };
  for (const auto& c : cases) EXPECT_EQ(matches(c.pattern, c.path), c.expected) << c.pattern << " ~ " << c.path;
}

}  // namespace
}  // namespace quillory::testing
