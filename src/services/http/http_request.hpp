#pragma once
// The three commands of the "Http" module on typed values. The JSON adapter reads the page's
// message into these types, calls one function from a task of the task pool, and writes the
// result back (for `ResponseType::Json`, parsing `UnparsedJson` and reporting a failure with
// `network_error(NetworkFailure::Json, ...)`).
#include <optional>

#include "base/error.hpp"
#include "services/http/client_registry.hpp"
#include "services/http/curl_transport.hpp"
#include "services/http/http_types.hpp"
#include "services/http/url_scope.hpp"

namespace quillory {
class PathScope;
}

namespace quillory::http {

struct HttpDeps {
  ClientRegistry& clients;
  const UrlScope& url_scope;
  const PathScope* file_scope;  // null: no file part given by path is permitted
  const CurlTransport& transport;
};

// Any thread. Absent options mean both settings absent.
ClientId create_client(ClientRegistry& clients, std::optional<HttpClientOptions> options);
// Any thread. An id that is not registered is not an error.
void drop_client(ClientRegistry& clients, ClientId id);

// Task pool thread; blocks for the whole exchange. In order, the first failing step decides:
// URL scope, client, file parts (no ".." component, file scope), method, body (file parts
// read), sending, response headers (UTF-8), body by `response_type`.
Result<HttpResponseRecord> http_request(const HttpDeps& deps, ClientId client, const HttpRequestOptions& options);

}  // namespace quillory::http
