/*
 * Builds the client's network errors: each kind gets its description text, the error message puts
 * "Network Error: " in front of it, and the description becomes the first cause. For the Io, Tls,
 * Http and Json kinds the detail follows as a second cause. invalid_utf8_body_error reuses the Io
 * kind with a fixed detail.
 */
#include "services/http/http_errors.hpp"

namespace quillory::http {

Error network_error(NetworkFailure kind, std::string detail) {
  std::string description;
  bool detail_is_cause = true;
  switch (kind) {
    case NetworkFailure::Io: description = "Io Error: " + detail; break;
    case NetworkFailure::Tls: description = "Tls Error: " + detail; break;
    case NetworkFailure::Http: description = "Http Error: " + detail; break;
    case NetworkFailure::Json: description = "Json Error: " + detail; break;
    // For Url the detail is the whole description, for example "URL is missing a host", so it is
    // not repeated as a second cause.
    case NetworkFailure::Url: description = detail; detail_is_cause = false; break;
    case NetworkFailure::TooManyRedirections: description = "Too many redirections"; detail_is_cause = false; break;
    case NetworkFailure::InvalidResponse: description = "InvalidResponse: " + detail; detail_is_cause = false; break;
    case NetworkFailure::ProxyConnect: description = "Proxy CONNECT error: " + detail; detail_is_cause = false; break;
  }
  // Example: Io with detail "refused" gives "Network Error: Io Error: refused", with the causes
  // "Io Error: refused" and then "refused".
  Error error = Error::other("Network Error: " + description).caused_by(description);
  if (detail_is_cause) error.caused_by(std::move(detail));
  return error;
}

Error invalid_utf8_body_error() { return network_error(NetworkFailure::Io, "stream did not contain valid UTF-8"); }

}  // namespace quillory::http
