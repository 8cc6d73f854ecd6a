#pragma once
// Module "Http" on the bridge: clients, and requests through them to the URLs of the URL scope.
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "bridge/module.hpp"
#include "services/http/client_registry.hpp"
#include "services/http/curl_transport.hpp"
#include "services/http/http_types.hpp"
#include "services/http/url_scope.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory::http {

struct CreateClient {
  std::optional<HttpClientOptions> options;
};
struct DropClient {
  ClientId client = 0;
};
struct HttpRequest {
  ClientId client = 0;
  HttpRequestOptions options;
};
using Op = std::variant<CreateClient, DropClient, HttpRequest>;

// Throws json::ReadError.
CreateClient read_op(const json::Value& message, std::type_identity<CreateClient>);
DropClient read_op(const json::Value& message, std::type_identity<DropClient>);
HttpRequest read_op(const json::Value& message, std::type_identity<HttpRequest>);

// Throws json::ReadError. The request URL is parsed and normalised here, and every page header
// checked, so a malformed one never reaches a task.
Op read_op(const json::Value& message);

// The parts of a request, for the readers of the operations and their tests.
WireDuration read_duration(const json::Value& value);
RequestBody read_request_body(const json::Value& value);
FormValue read_form_value(const json::Value& value);
HttpRequestOptions read_request_options(const json::Value& value);

// The JSON text of the response record; for a JSON body, the failure to parse it.
Result<std::string> response_json(HttpResponseRecord record);

inline constexpr std::string_view kName = "Http";

struct HttpModuleDeps {
  ClientRegistry& clients;
  const UrlScope& url_scope;
  const PathScope& files;  // file parts given by path must lie inside it
  const CurlTransport& transport;
};

// Task pool; a request blocks its worker for the whole exchange.
Outcome run(const Op& op, const HttpModuleDeps& deps);

ModuleEntry module(HttpModuleDeps deps);

}  // namespace quillory::http
