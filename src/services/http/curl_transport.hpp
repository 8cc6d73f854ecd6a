#pragma once
// One HTTP/1.1 exchange over libcurl, on the calling thread: one fresh connection, the header
// block exactly as given, no redirections followed, the body decoded from chunked transfer and
// from gzip or deflate. Failures come back as the client descriptions of `network_error`.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "services/http/http_types.hpp"

namespace quillory::http {

struct TransportSettings {
  // A CA bundle to trust instead of the system's store. Only tests set it, for a certificate
  // they made themselves; the program always verifies against the system's trust store.
  std::optional<std::string> ca_file;
  // Where the proxy variables are read, at every request; the process environment when empty.
  std::function<std::optional<std::string>(std::string_view name)> environment;
};

struct Exchange {
  std::string method;           // a valid token, upper case
  std::string url;              // absolute http or https URL, without user information or fragment
  std::string scheme;           // "http" or "https", for the choice of proxy variable
  const HeaderPairs* headers = nullptr;     // complete header block, lower-case names
  const std::string* body = nullptr;        // null: nothing follows the header block
  std::chrono::milliseconds connect_limit{30'000};
  std::chrono::milliseconds read_limit{30'000};  // longest wait for the next bytes
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

struct RawResponse {
  std::uint16_t status = 0;
  HeaderPairs headers;  // names and values as received, in order
  std::string body;     // decoded
  std::optional<std::string> redirect_url;  // the "location" header resolved against the URL
};

class CurlTransport {
 public:
  explicit CurlTransport(TransportSettings settings = {});

  // Any thread; blocks until the whole response is in or the exchange failed.
  Result<RawResponse> exchange(const Exchange& exchange) const;

  // The default "user-agent": the client library's product token and version.
  static std::string product_token();

 private:
  std::optional<std::string> env(std::string_view name) const;

  TransportSettings settings_;
};

}  // namespace quillory::http
