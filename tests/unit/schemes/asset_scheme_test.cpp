#include "host/schemes/asset_scheme.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace quillory::schemes {
namespace {

// Passed as the origin to every call; the tests expect it echoed back in
// Access-Control-Allow-Origin.
constexpr std::string_view kOrigin = "http://127.0.0.1:8741";

// Encodes every byte except letters, digits and "-_.~", so "/a b" becomes "%2Fa%20b": '/' is 0x2F,
// whose high nibble 2 and low nibble 15 select '2' and 'F'.
std::string encode_component(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // The unsigned cast keeps std::isalnum defined for bytes above 0x7F and makes the shift yield
    // 8 to 15 for them rather than a negative index.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(c);
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// Byte i of every test file is a function of i, so any region can be checked.
std::string pattern_bytes(std::size_t offset, std::size_t length) {
  std::string out(length, '\0');
  // The pattern repeats every 23 bytes, so the offset matters: pattern_bytes(100, 3) starts at 100
  // % 23 = 8, giving "ijk".
  for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char>('a' + (offset + i) % 23);
  return out;
}

class AssetScheme : public testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "quillory-asset-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, which is why it gets the string's writable
    // buffer and dir_ is set from it afterwards.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string make_file(const std::string& name, const std::string& content) {
    const auto path = (dir_ / name).string();
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // A file of `size` bytes that takes no room on disk.
  std::string make_sparse_file(const std::string& name, std::uintmax_t size) {
    const auto path = make_file(name, "");
    // resize_file extends the empty file with zero bytes up to size.
    std::filesystem::resize_file(path, size);
    return path;
  }

  SchemeResult get(const std::string& uri, std::optional<std::string> range = {}) {
    SchemeRequest request;
    request.uri = uri;
    request.headers.emplace_back("Accept", "*/*");
    if (range) request.headers.emplace_back("Range", *range);
    return serve_asset(request, permits_, kOrigin);
  }
  SchemeResult get_path(const std::string& path, std::optional<std::string> range = {}) {
    return get("asset://localhost/" + encode_component(path), std::move(range));
  }

  std::filesystem::path dir_;
  std::set<std::string> allowed_;
  // Looked up at call time, so inserting into allowed_ after construction takes effect; a path
  // counts only if serve_asset hands over the same spelling that make_file returned.
  AssetPermits permits_ = [this](const std::filesystem::path& path) { return allowed_.count(path.string()) > 0; };
};

// A refusal carries nothing at all, unlike the 404 answers, which still carry the origin header.
void expect_bare_forbidden(const SchemeResult& result, const std::string& what) {
  ASSERT_TRUE(result.ok()) << what;
  EXPECT_EQ(result->status, 403) << what;
  EXPECT_TRUE(result->headers.empty()) << what;
  EXPECT_FALSE(result->mime_type.has_value()) << what;
  EXPECT_EQ(result->body_length(), 0u) << what;
}

TEST_F(AssetScheme, RefusedUntilTheScopeAllowsThePathThenServedWhole) {
  const auto path = make_file("site.css", "body { color: red; }\n");
  expect_bare_forbidden(get_path(path), "before the path is in scope");

  // The same request that got 403 now gets 200, because the set is consulted on every request.
  allowed_.insert(path);
  const auto result = get_path(path);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->mime_type, "text/css");
  EXPECT_EQ(result->headers, (HeaderList{{"Access-Control-Allow-Origin", std::string(kOrigin)}}));
  EXPECT_EQ(read_body(*result).value(), "body { color: red; }\n");
}

// Both a missing file and a directory are in scope here, so the 404 comes from opening the path
// and not from the scope, for whole and ranged requests alike.
TEST_F(AssetScheme, UnreadableOrMissingPathsInScopeAre404WithOrigin) {
  const auto missing = (dir_ / "gone.txt").string();
  const auto folder = (dir_ / "sub").string();
  std::filesystem::create_directory(folder);
  allowed_ = {missing, folder};
  for (const auto& path : {missing, folder}) {
    for (const auto& range : {std::optional<std::string>{}, std::optional<std::string>{"bytes=0-"}}) {
      const auto result = get_path(path, range);
      ASSERT_TRUE(result.ok());
      EXPECT_EQ(result->status, 404) << path;
      EXPECT_EQ(result->header("Access-Control-Allow-Origin"), kOrigin);
      EXPECT_EQ(result->body_length(), 0u);
    }
  }
}

TEST_F(AssetScheme, TraversalAndForeignAddressesAreRefusedWhateverTheScope) {
  // Permitting every path means each 403 below comes from the URI handling itself: dot-dot
  // segments, encoded or not, backslashes, a NUL, a relative path, an empty path, another host, or
  // a path not sent as one encoded segment.
  permits_ = [](const std::filesystem::path&) { return true; };
  const std::string inside = make_file("a.txt", "x");
  const std::string d = encode_component(dir_.string());
  const std::vector<std::string> uris = {
      "asset://localhost/" + d + "%2Fsub%2F..%2Fa.txt",
      "asset://localhost/" + d + "%2F%2E%2E%2Fetc%2Fpasswd",
      "asset://localhost/" + d + "%2F%2e%2E",
      "asset://localhost/" + d + "%5C..%5Ca.txt",
      "asset://localhost/" + d + "/../a.txt",
      "asset://localhost/" + d + "%2F..\\a.txt",
      "asset://localhost/..%2Fetc%2Fpasswd",
      "asset://localhost/" + encode_component(inside) + "%00.png",
      "asset://localhost/" + encode_component(inside.substr(1)),
      "asset://localhost/",
      "asset://otherhost/" + encode_component(inside),
      "asset://localhost" + inside,
  };
  for (const auto& uri : uris) expect_bare_forbidden(get(uri), uri);
}

// Expected decoding: query and fragment are dropped, "." and empty segments collapse, names merely
// containing dots are kept, a doubly encoded escape is decoded once, an invalid byte becomes the
// replacement character, and "..", a backslash-dot-dot or a relative path give no path.
TEST_F(AssetScheme, PathFromUri) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"asset://localhost/%2Fhome%2Fu%2Fa%20b.mp4", "/home/u/a b.mp4"},
      {"asset://localhost/%2Fhome%2Fu%2Fa.mp4?t=1#f", "/home/u/a.mp4"},
      {"asset://localhost//home/u/a.mp4", "/home/u/a.mp4"},
      {"asset://localhost/%2Fhome%2F.%2F%2Fu%2F.%2Fa.mp4", "/home/u/a.mp4"},
      {"asset://localhost/%2Fhome%2Fu%2Fa..b", "/home/u/a..b"},
      {"asset://localhost/%2Fhome%2Fu%2F...", "/home/u/..."},
      {"asset://localhost/%2Fhome%2Fu%2F%252e%252e", "/home/u/%2e%2e"},
      {"asset://localhost/%2Fbad%FF", "/bad\xEF\xBF\xBD"},
      {"asset://localhost/%2Fa%2F..", std::nullopt},
      {"asset://localhost/%2Fa%5C..", std::nullopt},
      {"asset://localhost/home%2Fu", std::nullopt},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(asset_path_from_uri(uri), path) << uri;
}

// Input that cannot be parsed as a URI, including a raw space, yields a failed result rather than
// any status.
TEST_F(AssetScheme, NotAUrlFails) {
  EXPECT_FALSE(get("not a url").ok());
  EXPECT_FALSE(get("asset://localhost/%2Fa b").ok());
}

// start and length are only checked when status is 206.
struct RangeCase {
  std::string name;
  std::uintmax_t size;
  std::string range;
  int status;
  std::uint64_t start = 0;   // for 206
  std::uint64_t length = 0;  // for 206
};

class AssetRanges : public AssetScheme, public testing::WithParamInterface<RangeCase> {};

TEST_P(AssetRanges, AnswersTheRange) {
  const RangeCase& c = GetParam();
  std::string path;
  // Files above 2,000,000 bytes are made sparse; their contents are all zero, so the pattern and
  // type checks below are skipped for them.
  if (c.size > 2'000'000) {
    path = make_sparse_file("video.mp4", c.size);
  } else {
    path = make_file("data.csv", pattern_bytes(0, c.size));
  }
  allowed_.insert(path);
  const auto result = get_path(path, c.range);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->status, c.status);
  EXPECT_EQ(result->header("Access-Control-Allow-Origin"), kOrigin);
  if (c.status != 206) {
    EXPECT_EQ(result->body_length(), 0u);
    EXPECT_EQ(result->header("Content-Range"), std::nullopt);
    return;
  }
  // The end in Content-Range is inclusive: start 990 with length 10 gives "bytes 990-999/1000".
  const auto last = c.start + c.length - 1;
  EXPECT_EQ(result->header("Content-Range"),
            "bytes " + std::to_string(c.start) + "-" + std::to_string(last) + "/" + std::to_string(c.size));
  EXPECT_EQ(result->header("Content-Length"), std::to_string(c.length));
  EXPECT_EQ(result->header("Accept-Ranges"), "bytes");
  EXPECT_EQ(result->header("Connection"), "Keep-Alive");
  // std::get throws if the body is not a FileRegion, so a 206 must come back as a region of the
  // file.
  const auto& region = std::get<FileRegion>(result->body);
  EXPECT_EQ(region.offset, c.start);
  EXPECT_EQ(region.length, c.length);
  const auto body = read_body(*result);
  ASSERT_TRUE(body.ok());
  if (c.size <= 2'000'000) {
    EXPECT_EQ(body.value(), pattern_bytes(c.start, c.length));
    EXPECT_EQ(result->mime_type, "text/csv");
  }
}

// Per the expected values, a range on the 10,000,000-byte file is capped at 409,600 bytes, even
// the suffix range that starts at 5,000,000, while on the 900,000-byte file a 300,000-byte range
// comes back whole. A trailing '*' is accepted here although parse_byte_ranges rejects it alone.
// Several ranges yield only the first, and past-the-end or empty-file ranges give 400 rather than
// 416.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetRanges,
    testing::Values(
        // A long range of a large file is answered in one bounded chunk.
        RangeCase{"open_ended_large", 10'000'000, "bytes=0-", 206, 0, 409'600},
        RangeCase{"open_ended_large_star", 10'000'000, "bytes=0-*", 206, 0, 409'600},
        RangeCase{"near_end_large", 10'000'000, "bytes=9999000-", 206, 9'999'000, 1'000},
        RangeCase{"suffix_large", 10'000'000, "bytes=-5000000", 206, 5'000'000, 409'600},
        // A range up to a third of the file is answered exactly.
        RangeCase{"small_range", 900'000, "bytes=0-99", 206, 0, 100},
        RangeCase{"third_exactly", 900'000, "bytes=100-300099", 206, 100, 300'000},
        RangeCase{"star_small", 1000, "bytes=10-*", 206, 10, 990},
        // The chunk never exceeds what was asked for.
        RangeCase{"above_third_small_file", 1000, "bytes=0-499", 206, 0, 500},
        RangeCase{"first_of_several", 1000, "bytes=5-9,20-29", 206, 5, 5},
        RangeCase{"clipped_end", 1000, "bytes=990-5000", 206, 990, 10},
        // Refusals.
        RangeCase{"malformed", 1000, "bytes=abc", 400},
        RangeCase{"other_unit", 1000, "pages=1-2", 400},
        RangeCase{"reversed", 1000, "bytes=9-1", 400},
        RangeCase{"past_the_end", 1000, "bytes=1000-", 400},
        RangeCase{"empty_file", 0, "bytes=0-", 400},
        RangeCase{"lone_star", 1000, "*", 400},
        RangeCase{"empty_value", 1000, "", 200}),
    [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

TEST_F(AssetScheme, RangeIsTypedFromTheBytesItCarries) {
  std::string png = "\x89PNG\r\n\x1a\n";
  // The explicit length of 21 is needed because the literal holds zero bytes, and construction
  // from a plain char pointer would stop at the first of them.
  png += std::string("\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 21);
  png += std::string(4000, '\0');
  const auto picture = make_file("picture", png);
  const auto drawing = make_file("drawing.svg", png);
  allowed_ = {picture, drawing};

  const auto head = get_path(picture, "bytes=0-99");
  ASSERT_TRUE(head.ok());
  EXPECT_EQ(head->mime_type, "image/png");
  // This region holds only zero bytes and the file has no suffix, so the expected type is the
  // default text/html.
  const auto middle = get_path(picture, "bytes=2000-2099");
  ASSERT_TRUE(middle.ok());
  EXPECT_EQ(middle->mime_type, "text/html");
  const auto svg = get_path(drawing, "bytes=0-99");
  ASSERT_TRUE(svg.ok());
  // The .svg suffix decides the type even though the bytes are the same as the PNG file's.
  EXPECT_EQ(svg->mime_type, "image/svg+xml");
  const auto whole_svg = get_path(drawing);
  ASSERT_TRUE(whole_svg.ok());
  EXPECT_EQ(whole_svg->mime_type, "image/svg+xml");
}

// A Range value with a byte that is not text is ignored: the whole file is served with 200.
TEST_F(AssetScheme, RangeHeaderThatIsNotTextIsIgnored) {
  const auto path = make_file("t.csv", "1,2\n");
  allowed_.insert(path);
  const auto result = get_path(path, std::string("bytes=\xFF-1"));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(read_body(*result).value(), "1,2\n");
}

}  // namespace
}  // namespace quillory::schemes
