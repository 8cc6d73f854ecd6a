#pragma once
// Origins as a browser serialises them (`window.origin`, `location.origin`, the "Origin"
// header): scheme, host and port written the way the URL parser normalises them, or "null" for
// an opaque origin.
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace quillory::url {

inline constexpr std::string_view kOpaqueOrigin = "null";

// The origin of `url`: "http", "https", "ws", "wss" and "ftp" URLs have a tuple origin, a
// "blob" URL has the origin of the URL it wraps when that is "http" or "https", every other
// URL has an opaque one.
std::string serialize_origin(const Url& url);
// The origin of the URL text; "null" when the text is no absolute URL.
std::string origin_of(std::string_view url_text);

}  // namespace quillory::url
