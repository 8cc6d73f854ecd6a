#pragma once
// The failures of the HTTP client as the page reads them: "Network Error: " and a client
// description, with the causes the description's kind carries.
#include <string>

#include "base/error.hpp"

namespace quillory::http {

enum class NetworkFailure {
  Io,                   // "Io Error: " + the system's description; two causes
  Tls,                  // "Tls Error: " + the TLS layer's description; two causes
  Http,                 // "Http Error: " + the framing description; two causes
  Json,                 // "Json Error: " + the JSON reader's description; two causes
  Url,                  // "URL is missing a host" and the like; one cause
  TooManyRedirections,  // "Too many redirections"; one cause
  InvalidResponse,      // "InvalidResponse: " + what was wrong; one cause
  ProxyConnect,         // "Proxy CONNECT error: " + the proxy's status; one cause
};

// For kinds with two causes the error reads "Network Error: <description>" with the causes
// "<description>" and `detail`; for the others the description is the only cause.
Error network_error(NetworkFailure kind, std::string detail = {});

// "stream did not contain valid UTF-8", as an I/O failure of the client.
Error invalid_utf8_body_error();

}  // namespace quillory::http
