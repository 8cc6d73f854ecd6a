// The URL glob language: wildcards that cross separators, "**" as whole segments, sets.
#include <gtest/gtest.h>

#include "services/http/url_pattern.hpp"
#include "services/http/url_scope.hpp"

namespace quillory::http {
namespace {

// One matching case: the glob, the URL it is tried on and whether it must match. The label becomes
// the test name, so it may hold only letters, digits and underscores.
struct GlobCase {
  const char* label;
  std::string pattern;
  std::string url;
  bool matches;
};

class UrlGlob : public ::testing::TestWithParam<GlobCase> {};

// Compilation is asserted first and its error is printed, so a pattern the compiler refuses shows
// up as a failure with the message rather than as a wrong match result.
TEST_P(UrlGlob, Matches) {
  const GlobCase& c = GetParam();
  const auto pattern = UrlPattern::compile(c.pattern);
  ASSERT_TRUE(pattern.ok()) << pattern.error();
  EXPECT_EQ(pattern->matches(c.url), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlGlob,
    ::testing::Values(
        GlobCase{"OriginStarCoversBareOrigin", "https://example.com/*", "https://example.com/", true},
        GlobCase{"StarCrossesSlashesAndQuery", "https://example.com/*", "https://example.com/a/b?c=d#e", true},
        GlobCase{"OtherScheme", "https://example.com/*", "http://example.com/a", false},
        GlobCase{"LongerHost", "https://example.com/*", "https://example.com.evil.test/", false},
        GlobCase{"UserinfoIsNotTheOrigin", "https://example.com/*", "https://example.com@evil.test/", false},
        GlobCase{"CaseSensitive", "https://Example.com/*", "https://example.com/", false},
        GlobCase{"WholeTextOnly", "https://example.com/a", "https://example.com/ab", false},
        GlobCase{"StarInHostCrossesSlashes", "https://*.example.com/*", "https://evil.test/.example.com/x", true},
        GlobCase{"QuestionCrossesSlash", "https://example.com/a?c", "https://example.com/a/c", true},
        GlobCase{"QuestionNeedsOneCharacter", "https://example.com/a?", "https://example.com/a", false},
        GlobCase{"RecursiveMatchesNoSegment", "https://example.com/**/x", "https://example.com/x", true},
        GlobCase{"RecursiveMatchesSegments", "https://example.com/**/x", "https://example.com/a/b/x", true},
        GlobCase{"RecursiveNeedsWholeSegments", "https://example.com/**/x", "https://example.com/ax", false},
        GlobCase{"RecursiveAtEnd", "https://example.com/**", "https://example.com/a/b", true},
        GlobCase{"SetMember", "https://example.com/[ab]", "https://example.com/b", true},
        GlobCase{"SetNonMember", "https://example.com/[ab]", "https://example.com/c", false},
        GlobCase{"NegatedSet", "https://example.com/[!ab]", "https://example.com/c", true},
        GlobCase{"NegatedSetRefusesMember", "https://example.com/[!ab]", "https://example.com/a", false},
        GlobCase{"NegatedSetCrossesSlash", "https://example.com/x[!a]", "https://example.com/x/", true},
        GlobCase{"Range", "https://example.com/v[0-9]", "https://example.com/v7", true},
        GlobCase{"ClosingBracketFirst", "https://example.com/[]]", "https://example.com/]", true},
        GlobCase{"ClosingBracketAfterBang", "https://example.com/[!]]", "https://example.com/]", false},
        GlobCase{"HyphenFirst", "https://example.com/[-a]", "https://example.com/-", true},
        GlobCase{"HyphenLast", "https://example.com/[a-]", "https://example.com/-", true},
        GlobCase{"QuotedStar", "https://example.com/[*]", "https://example.com/*", true},
        GlobCase{"QuotedStarIsLiteral", "https://example.com/[*]", "https://example.com/x", false},
        GlobCase{"QuotedQuestion", "https://example.com/[?]", "https://example.com/x", false},
        GlobCase{"QuotedBracket", "https://example.com/[[]", "https://example.com/[", true},
        GlobCase{"EitherSeparator", "https://example.com/a\\b", "https://example.com/a/b", true}),
    [](const auto& info) { return std::string(info.param.label); });

// A pattern the compiler must refuse, with the full error text it must give.
struct GlobError {
  const char* label;
  std::string pattern;
  std::string message;
};

class UrlGlobErrors : public ::testing::TestWithParam<GlobError> {};

TEST_P(UrlGlobErrors, Refused) {
  const auto pattern = UrlPattern::compile(GetParam().pattern);
  ASSERT_FALSE(pattern.ok());
  EXPECT_EQ(pattern.error(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlGlobErrors,
    ::testing::Values(
        GlobError{"ThreeStars", "https://example.com/***",
                  "Pattern syntax error near position 22: wildcards are either regular `*` or recursive `**`"},
        GlobError{"RecursiveAfterName", "https://example.com/a**",
                  "Pattern syntax error near position 20: recursive wildcards must form a single path component"},
        GlobError{"RecursiveBeforeName", "https://example.com/**a",
                  "Pattern syntax error near position 22: recursive wildcards must form a single path component"},
        GlobError{"UnclosedSet", "https://example.com/[ab",
                  "Pattern syntax error near position 20: invalid range pattern"}),
    [](const auto& info) { return std::string(info.param.label); });

// Building stops at the first entry that does not compile and names that entry in backticks; a
// valid entry earlier in the list does not rescue the build.
TEST(UrlScope, FirstBadPatternStopsTheBuild) {
  const auto scope = UrlScope::build({"https://example.com/*", "https://example.com/***"});
  ASSERT_FALSE(scope.ok());
  EXPECT_EQ(scope.error().value(), "scoped URL is not a valid glob pattern: `https://example.com/***`");
}

// A default-constructed scope allows no URL. The message shows the URL after parse_url: scheme and
// host lowercased, default port 443 dropped and "a/../b" collapsed to "/b".
TEST(UrlScope, EmptyScopeRefusesEverything) {
  const UrlScope scope;
  const auto url = parse_url("HTTPS://Example.COM:443/a/../b");
  ASSERT_TRUE(url.ok());
  const auto checked = scope.check(*url);
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error().value(), "url not allowed on the configured scope: https://example.com/b");
}

}  // namespace
}  // namespace quillory::http
