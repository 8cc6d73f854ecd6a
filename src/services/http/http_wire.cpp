/*
 * Works out the wire form of a request as pure text functions: method tokens, header validation,
 * the URL sent with its extra query pairs, form-urlencoded and byte-array text, basic credentials,
 * and the complete header block. `request_header_lines` merges the page's headers with the
 * client's own lines following the plan it is given; the other functions feed that plan or the
 * request line. Nothing here sends or blocks.
 */
#include "services/http/http_wire.hpp"

#include <array>
#include <limits>

#include "base/percent_decode.hpp"
#include "url/percent_encoding.hpp"

namespace quillory::http {
namespace {

// The token characters of HTTP field names and methods: ASCII letters, digits and the listed
// punctuation; any byte above 0x7F is refused.
bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '.':
    case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

// An empty text is not a token, so an empty method or header name always fails.
bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_token_char(c)) return false;
  }
  return true;
}

// Visible characters, spaces, tabs and bytes above 0x7F; never CR, LF or other controls.
bool is_header_value(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Rejects every control byte below 0x20 except tab, and DEL, so no value can carry CR or LF
    // into the header block; bytes above 0x7F pass.
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Standard base64 with "=" padding: each full group of three bytes gives four characters, and a
// tail of one or two bytes gives four characters with two or one "=", so four bytes become eight
// characters.
std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // Three bytes packed into 24 bits, read out as four 6-bit indexes from the highest bits down.
    const auto n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                   static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(n >> shift) & 0x3F]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing low bytes count as zero, so the characters they would fill are replaced by
    // padding.
    unsigned n = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) n |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out.push_back(kAlphabet[(n >> 18) & 0x3F]);
    out.push_back(kAlphabet[(n >> 12) & 0x3F]);
    out.push_back(rest == 2 ? kAlphabet[(n >> 6) & 0x3F] : '=');
    out.push_back('=');
  }
  return out;
}

}  // namespace

std::chrono::milliseconds WireDuration::to_milliseconds() const {
  using Rep = std::chrono::milliseconds::rep;
  // Saturates at half the largest representable count, so the result can still be added to a clock
  // time point without reaching the type's limit.
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<Rep>::max() / 2);
  // Nanoseconds of a second or more carry over, for example secs 1 and nanos 1'500'000'001 give
  // secs_total 2 and nanos_rest 500'000'001.
  const std::uint64_t secs_total = secs + nanos / 1'000'000'000u;
  const std::uint64_t nanos_rest = nanos % 1'000'000'000u;
  // Below this bound secs_total * 1000 plus at most 1000 stays under kMax, so the sum below cannot
  // overflow.
  if (secs_total >= kMax / 1000) return std::chrono::milliseconds(static_cast<Rep>(kMax));
  // Partial milliseconds round up: the example above gives 2000 + 501 = 2501 ms, and 1 ns alone
  // gives 1 ms.
  return std::chrono::milliseconds(static_cast<Rep>(secs_total * 1000 + (nanos_rest + 999'999) / 1'000'000));
}

std::optional<std::string> normalize_method(std::string_view method) {
  // Only ASCII letters are upper-cased, so "get" becomes "GET", while any byte outside the token
  // set still makes the method fail.
  std::string upper(method);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (!is_token(upper)) return std::nullopt;
  return upper;
}

std::optional<std::string> check_request_header(std::string_view name, std::string_view value) {
  if (is_token(name) && is_header_value(value)) return std::nullopt;
  // The description quotes the name and value exactly as given, control characters included.
  return "invalid header `" + std::string(name) + "` with value `" + std::string(value) + "`";
}

std::string url_for_sending(const Url& url, const HeaderPairs& query) {
  Url bare = url;
  // Credentials never go into the sent URL; they travel only as the authorization header built
  // from the same URL.
  bare.username.clear();
  bare.password.clear();
  std::string out = bare.serialize(true);
  if (query.empty()) return out;
  if (!url.query) {
    out.push_back('?');
  } else if (!url.query->empty()) {
    out.push_back('&');
  }
  out += form_urlencoded_text(query);
  return out;
}

std::string host_header_value(const Url& url) {
  std::string out = url.host ? url.host->text : std::string();
  if (url.port) out += ":" + std::to_string(*url.port);
  return out;
}

std::optional<std::string> basic_authorization(const Url& url) {
  // Either part alone is enough: a password without a user name gives the credentials ":password"
  // before encoding.
  if (url.username.empty() && url.password.empty()) return std::nullopt;
  const std::string credentials =
      schemes::percent_decode_bytes(url.username) + ":" + schemes::percent_decode_bytes(url.password);
  return "Basic " + base64(credentials);
}

std::string form_urlencoded_text(const HeaderPairs& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // Pairs are joined by "&" in order; no pairs give an empty text.
    if (!out.empty()) out.push_back('&');
    out += url::form_urlencode(name);
    out.push_back('=');
    out += url::form_urlencode(value);
  }
  return out;
}

std::string byte_array_text(std::span<const std::uint8_t> bytes) {
  // An empty span gives "[]"; each byte is written as its decimal value.
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += std::to_string(bytes[i]);
  }
  out.push_back(']');
  return out;
}

bool has_header(const HeaderPairs& headers, std::string_view name) {
  // Only ASCII letters are folded, so names that differ in other bytes never match.
  const std::string wanted = lower(name);
  for (const auto& header : headers) {
    if (lower(header.first) == wanted) return true;
  }
  return false;
}

HeaderPairs request_header_lines(const HeaderPlan& plan) {
  // Page headers with these names are skipped, so the page can never set the host, and the
  // client's own lines for the rest are appended once at the end without duplicates.
  static constexpr std::array<std::string_view, 5> kOwnedByClient = {"host", "connection", "accept-encoding",
                                                                     "content-length", "transfer-encoding"};
  HeaderPairs lines;
  lines.emplace_back("host", plan.host);
  // Compares exact names; it works because every name stored in `lines` is already lower case.
  const auto find = [&](std::string_view name) -> std::string* {
    for (auto& line : lines) {
      if (line.first == name) return &line.second;
    }
    return nullptr;
  };
  if (plan.page != nullptr) {
    for (const auto& [name, value] : *plan.page) {
      std::string key = lower(name);
      bool owned = false;
      for (const auto owned_name : kOwnedByClient) owned = owned || key == owned_name;
      if (owned) continue;
      // A repeated name keeps its first place and takes the later value, so "X-A: 1" then "x-a: 2"
      // leaves one "x-a: 2" where "X-A" stood.
      if (std::string* existing = find(key)) {
        *existing = value;
      } else {
        lines.emplace_back(std::move(key), value);
      }
    }
  }
  // Each default is appended only when its value is present and the page gave no line of that
  // name.
  const auto add_default = [&](std::string_view name, const std::optional<std::string>& value) {
    if (value && find(name) == nullptr) lines.emplace_back(std::string(name), *value);
  };
  add_default("accept", std::string("*/*"));
  add_default("user-agent", plan.user_agent);
  add_default("authorization", plan.authorization);
  add_default("content-type", plan.content_type);
  lines.emplace_back("accept-encoding", "gzip, deflate");
  lines.emplace_back("connection", "close");
  // The content length follows the plan only; a page's "transfer-encoding" was skipped above and
  // nothing replaces it.
  if (plan.content_length) lines.emplace_back("content-length", std::to_string(*plan.content_length));
  return lines;
}

}  // namespace quillory::http
