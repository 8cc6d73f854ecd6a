#pragma once
// Sends a request and follows its redirections (at most five in a row), each hop a fresh
// exchange with the header rules applied again for the URL it goes to.
#include <chrono>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "services/http/curl_transport.hpp"
#include "services/http/http_types.hpp"

namespace quillory::http {

inline constexpr int kMaxRedirections = 5;
inline constexpr std::chrono::milliseconds kConnectLimit{30'000};
inline constexpr std::chrono::milliseconds kReadLimit{30'000};

struct OutgoingRequest {
  std::string method;  // upper case, a valid token
  Url url;
  HeaderPairs query;         // appended to the first URL only; a redirection names its own
  HeaderPairs page_headers;  // as the page gave them
  std::optional<std::string> body;
  std::optional<std::string> content_type;  // the body's type, unless the page gave one
  std::optional<WireDuration> timeout;      // the whole request, and each wait for bytes
};

// Any thread; blocks. The final response, or the client failure as a network error.
Result<RawResponse> send_following_redirections(const CurlTransport& transport, OutgoingRequest request);

}  // namespace quillory::http
