#pragma once
// What a request looks like on the wire, worked out without sending anything: the method
// token, the URL with the extra query pairs, form text, and the header lines with the rules
// every request follows (lower-case names, "connection: close", the content headers).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "services/http/http_types.hpp"
#include "services/http/url.hpp"

namespace quillory::http {

// The method upper-cased; nullopt when it is not a valid token (empty, or with a space,
// a separator or a control character in it).
std::optional<std::string> normalize_method(std::string_view method);

// Nothing when `name` is a valid header name and `value` a valid header value; otherwise the
// reader's description, which begins "invalid header " and quotes both in backticks.
std::optional<std::string> check_request_header(std::string_view name, std::string_view value);

// The URL as it is sent: without user information and fragment, with `query` appended to its
// query as form-urlencoded pairs joined by "&".
std::string url_for_sending(const Url& url, const HeaderPairs& query);

// "host" or "host:port", as the "host" header carries it.
std::string host_header_value(const Url& url);

// The "authorization" value for user information in the URL ("Basic" and the base64 of the
// decoded "user:password"); nullopt when the URL has none.
std::optional<std::string> basic_authorization(const Url& url);

// application/x-www-form-urlencoded text of the pairs, in order.
std::string form_urlencoded_text(const HeaderPairs& pairs);

// Compact JSON text of a byte array: "[104,105]".
std::string byte_array_text(std::span<const std::uint8_t> bytes);

// True when `headers` has `name` (compared without regard to letter case).
bool has_header(const HeaderPairs& headers, std::string_view name);

struct HeaderPlan {
  std::string host;                           // `host_header_value` of the URL
  const HeaderPairs* page = nullptr;          // the page's headers, in the page's order
  std::optional<std::string> authorization;   // from user information; the page's own wins
  std::optional<std::string> content_type;    // added by the body unless the page gave one
  std::optional<std::size_t> content_length;  // set whenever there is a body
  std::string user_agent;                     // unless the page gave one
};

// The complete header block, names in lower case: "host" first, then the page's headers (a
// later value of a name replaces an earlier one in its place), then "accept", "user-agent",
// "authorization" and "content-type" where the page gave none, then "accept-encoding",
// "connection" and "content-length", which always replace the page's values. The page's
// "transfer-encoding" is dropped, since the body always goes out with a length.
HeaderPairs request_header_lines(const HeaderPlan& plan);

}  // namespace quillory::http
