/*
 * Tests mime_type_for and sniff_binary_type. Per the table, a path ending in ".svg" wins first,
 * then binary formats recognized from the leading bytes win over any suffix, and otherwise the
 * suffix table decides, matched with case, with text/html as the fallback for an unknown suffix or
 * none. sniff_binary_type alone names only binary formats and gives nothing for text or empty
 * input.
 */
#include "host/schemes/mime_type.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillory::schemes {
namespace {

// Building from unsigned values lets zero bytes and bytes above 0x7F go in unchanged, where a
// string literal would stop at the first zero byte.
std::string bytes(std::initializer_list<unsigned char> list) {
  std::string out;
  for (unsigned char b : list) out.push_back(static_cast<char>(b));
  return out;
}

// Short sample bodies for the sniffer; the expected types in the table below show which type each
// one is recognized as.
std::string png() {
  return bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1,
                8, 6, 0, 0, 0, 0x1F, 0x15, 0xC4, 0x89});
}
std::string gif() { return std::string("GIF89a") + bytes({1, 0, 1, 0, 0x80, 0, 0}); }
std::string pdf() { return "%PDF-1.7\n%" + bytes({0xE2, 0xE3, 0xCF, 0xD3}) + "\n1 0 obj\n<<>>\nendobj\n"; }
std::string gzip() { return bytes({0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x03, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }
std::string mp4() {
  return bytes({0, 0, 0, 0x20, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0, 'i', 's', 'o', 'm', 'i', 's', 'o',
                '2', 'a', 'v', 'c', '1', 'm', 'p', '4', '1'});
}

// name labels the generated test, body is what gets sniffed, and path supplies the suffix.
struct MimeCase {
  std::string name;
  std::string body;
  std::string path;
  std::string expected;
};

class MimeTable : public testing::TestWithParam<MimeCase> {};

TEST_P(MimeTable, ChoosesTheType) {
  const MimeCase& c = GetParam();
  EXPECT_EQ(mime_type_for(c.body, c.path), c.expected);
}

// The ".txt" cases show that both suffix and content can be overruled: HTML text under ".txt" and
// plain words under ".txt" both come out as text/html.
INSTANTIATE_TEST_SUITE_P(
    Cases, MimeTable,
    testing::Values(
        // Binary formats are named by their bytes, whatever the suffix says.
        MimeCase{"png", png(), "/p/picture.html", "image/png"},
        MimeCase{"gif", gif(), "/p/noext", "image/gif"},
        MimeCase{"pdf", pdf(), "/p/doc.css", "application/pdf"},
        MimeCase{"gzip", gzip(), "/p/a.bin", "application/gzip"},
        MimeCase{"mp4", mp4(), "/p/clip", "video/mp4"},
        // SVG is decided by the path before any sniffing.
        MimeCase{"svg_over_png", png(), "/p/icon.svg", "image/svg+xml"},
        MimeCase{"svg_text", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "/p/icon.svg", "image/svg+xml"},
        // Text, empty and unknown binary bytes leave it to the suffix table.
        MimeCase{"css", "body { color: red; }\n", "/p/site.css", "text/css"},
        MimeCase{"csv", "a,b\n1,2\n", "/p/t.csv", "text/csv"},
        MimeCase{"js", "export const x = 1;\n", "/p/m.mjs", "text/javascript"},
        MimeCase{"json_text", "{\"a\": [1, 2]}\n", "/p/d.json", "application/json"},
        MimeCase{"jsonld", "{}", "/p/d.jsonld", "application/ld+json"},
        MimeCase{"html_text_wrong_suffix", "<!DOCTYPE html><html></html>", "/p/page.txt", "text/html"},
        MimeCase{"rtf", "{\\rtf1\\ansi hello}", "/p/r.rtf", "application/rtf"},
        MimeCase{"ico_suffix", "", "/p/favicon.ico", "image/vnd.microsoft.icon"},
        MimeCase{"mp4_suffix", "", "/p/v.mp4", "video/mp4"},
        MimeCase{"unknown_binary", bytes({0x00, 0x13, 0x37, 0xFE, 0x01, 0x02, 0x99}), "/p/blob.bin",
                 "application/octet-stream"},
        MimeCase{"unknown_suffix", "plain words", "/p/readme.txt", "text/html"},
        MimeCase{"no_dot", "plain words", "/p/README", "text/html"},
        MimeCase{"suffix_is_case_sensitive", "body{}", "/p/SITE.CSS", "text/html"}),
    [](const testing::TestParamInfo<MimeCase>& info) { return info.param.name; });

// The sniffer reports nothing for text or empty input and still names the PNG sample on its own.
TEST(MimeSniffer, ReportsNothingForText) {
  EXPECT_FALSE(sniff_binary_type("just some words\n").has_value());
  EXPECT_FALSE(sniff_binary_type("").has_value());
  EXPECT_EQ(sniff_binary_type(png()), "image/png");
}

}  // namespace
}  // namespace quillory::schemes
