#pragma once
// The origin a window's page is served under, sent by both URL schemes as the value of
// "Access-Control-Allow-Origin".
#include <string>
#include <string_view>

namespace quillory::schemes {

// For an "http" or "https" window URL: the scheme, "://", the host and, when the URL carries a
// port other than the scheme's default, ":" and the port. For any other scheme: "https://", the
// scheme and ".localhost".
std::string page_origin(std::string_view window_url);

}  // namespace quillory::schemes
