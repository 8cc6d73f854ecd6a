// The URL parser and serialiser: what the scope sees for what a page may write.
#include <gtest/gtest.h>

#include "url/url.hpp"

namespace quillory::url {
namespace {

struct UrlCase {
  const char* label;
  std::string input;
  std::string expected;  // the serialisation, or the parser's description when it fails
  bool ok = true;
};

class UrlParsing : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlParsing, SerialisesOrFails) {
  const UrlCase& c = GetParam();
  const auto url = parse_url(c.input);
  if (c.ok) {
    ASSERT_TRUE(url.ok()) << url.error();
    EXPECT_EQ(url->serialize(), c.expected);
    // Parsing the serialisation again changes nothing.
    const auto again = parse_url(url->serialize());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->serialize(), c.expected);
  } else {
    ASSERT_FALSE(url.ok()) << url->serialize();
    EXPECT_EQ(url.error(), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlParsing,
    ::testing::Values(
        UrlCase{"SchemeAndHostLowerCased", "HTTPS://EXAMPLE.COM/Api", "https://example.com/Api"},
        UrlCase{"DefaultHttpsPortDropped", "https://example.com:443/", "https://example.com/"},
        UrlCase{"DefaultHttpPortDropped", "http://example.com:80", "http://example.com/"},
        UrlCase{"DefaultPortWithLeadingZeros", "http://example.com:0080/x", "http://example.com/x"},
        UrlCase{"NonDefaultPortKept", "https://example.com:8443/x", "https://example.com:8443/x"},
        UrlCase{"EmptyPathBecomesSlash", "https://example.com", "https://example.com/"},
        UrlCase{"EmptyPortIgnored", "https://example.com:/x", "https://example.com/x"},
        UrlCase{"DotSegmentsResolved", "https://example.com/a/./b/../c", "https://example.com/a/c"},
        UrlCase{"EncodedDotSegments", "https://example.com/a/%2e%2E/b/.%2e/c", "https://example.com/c"},
        UrlCase{"TrailingDoubleDot", "https://example.com/a/b/..", "https://example.com/a/"},
        UrlCase{"DoubleDotAboveRoot", "https://example.com/../../x", "https://example.com/x"},
        UrlCase{"BackslashesAreSlashes", "https://example.com\\a\\b", "https://example.com/a/b"},
        UrlCase{"SpacesEncodedPerComponent", "https://example.com/a b?c d#e f", "https://example.com/a%20b?c%20d#e%20f"},
        UrlCase{"PercentEscapesKept", "https://example.com/%7efoo%zz", "https://example.com/%7efoo%zz"},
        UrlCase{"NonAsciiPathEncoded", "https://example.com/\xC3\xBC", "https://example.com/%C3%BC"},
        UrlCase{"PathSetCharacters", "https://example.com/{a}^`\"<>", "https://example.com/%7Ba%7D%5E%60%22%3C%3E"},
        UrlCase{"SpecialQueryEncodesQuote", "https://example.com/?q='x'&r={}", "https://example.com/?q=%27x%27&r={}"},
        UrlCase{"OtherQueryKeepsQuote", "foo://h/?q='x'", "foo://h/?q='x'"},
        UrlCase{"UserinfoKept", "https://user:pw@example.com/", "https://user:pw@example.com/"},
        UrlCase{"LastAtSeparatesHost", "https://user:p@ss@example.com/", "https://user:p%40ss@example.com/"},
        UrlCase{"EmptyUserinfoDropped", "https://@example.com/", "https://example.com/"},
        UrlCase{"PasswordOnly", "https://:pw@example.com/", "https://:pw@example.com/"},
        UrlCase{"HostPercentDecoded", "https://ex%41mple.com/", "https://example.com/"},
        UrlCase{"TrailingDotKept", "https://EXAMPLE.com./", "https://example.com./"},
        UrlCase{"Ipv4Hex", "https://0x7f.1/", "https://127.0.0.1/"},
        UrlCase{"Ipv4Octal", "http://0177.0.0.01/", "http://127.0.0.1/"},
        UrlCase{"Ipv4Integer", "http://2130706433/", "http://127.0.0.1/"},
        UrlCase{"Ipv6Compressed", "http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/"},
        UrlCase{"Ipv6FirstLongestRun", "http://[1:0:0:2::3:0]/", "http://[1::2:0:0:3:0]/"},
        UrlCase{"Ipv6WithIpv4", "http://[::FFFF:127.0.0.1]/", "http://[::ffff:7f00:1]/"},
        UrlCase{"TabsAndNewlinesRemoved", " \t https://exa\nmple.com/a\tb \n", "https://example.com/ab"},
        UrlCase{"MissingSlashesTolerated", "https:example.com", "https://example.com/"},
        UrlCase{"ExtraSlashesTolerated", "https:///example.com/", "https://example.com/"},
        UrlCase{"InternationalHost", "https://B\xC3\xBC" "cher.de/", "https://xn--bcher-kva.de/"},
        UrlCase{"FragmentKept", "https://example.com/a#x y", "https://example.com/a#x%20y"},
        UrlCase{"FileDriveLetter", "file:///C|/x/../y", "file:///C:/y"},
        UrlCase{"FileLocalhostDropped", "file://localhost/etc", "file:///etc"},
        UrlCase{"OpaquePath", "mailto:Joe@Example.com", "mailto:Joe@Example.com"},
        UrlCase{"OpaqueHostKeepsCase", "foo://Host/a/../b", "foo://Host/b"},
        UrlCase{"NonSpecialBackslashKept", "foo://h/a\\b", "foo://h/a\\b"},
        UrlCase{"NoSchemeIsRelative", "/relative", "relative URL without a base", false},
        UrlCase{"HostWithoutScheme", "example.com/x", "relative URL without a base", false},
        UrlCase{"EmptyInput", "", "relative URL without a base", false},
        UrlCase{"NoHost", "https://", "empty host", false},
        UrlCase{"CredentialsWithoutHost", "https://user@/x", "empty host", false},
        UrlCase{"PortTooLarge", "https://example.com:65536/", "invalid port number", false},
        UrlCase{"PortNotNumeric", "https://example.com:8a/", "invalid port number", false},
        UrlCase{"Ipv6Unclosed", "http://[::1/", "invalid IPv6 address", false},
        UrlCase{"Ipv6TwoCompressions", "http://[1::2::3]/", "invalid IPv6 address", false},
        UrlCase{"Ipv4OutOfRange", "http://1.2.3.256/", "invalid IPv4 address", false},
        UrlCase{"Ipv4TooManyParts", "http://1.2.3.4.5/", "invalid IPv4 address", false},
        UrlCase{"SpaceInHost", "http://a b/", "invalid domain character", false},
        UrlCase{"EncodedNulInHost", "http://exa%00mple/", "invalid domain character", false},
        UrlCase{"BrokenPunycode", "https://xn--ls8h\xC3\xBC.com/", "invalid international domain name", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Url, PortOrDefault) {
  EXPECT_EQ(parse_url("https://a.example/")->port_or_default(), 443);
  EXPECT_EQ(parse_url("http://a.example:81/")->port_or_default(), 81);
  EXPECT_EQ(parse_url("foo://a.example/")->port_or_default(), std::nullopt);
}

TEST(Url, SerialisationWithoutFragment) {
  EXPECT_EQ(parse_url("https://a.example/p?q#f")->serialize(true), "https://a.example/p?q");
}

}  // namespace
}  // namespace quillory::url
