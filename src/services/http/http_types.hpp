#pragma once
// The typed values of the "Http" module: client options, request options and bodies, and the
// response record. The JSON adapter reads into these and writes the record out; nothing here
// knows JSON beyond carrying a JSON body as text.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "services/http/url.hpp"

namespace quillory::http {

using ClientId = std::uint32_t;

// A duration as pages send it: whole seconds plus nanoseconds. Nanoseconds of a whole second
// or more carry over into the seconds.
struct WireDuration {
  std::uint64_t secs = 0;
  std::uint32_t nanos = 0;

  static WireDuration seconds(std::uint64_t secs) { return {secs, 0}; }
  // Rounded up to whole milliseconds (a non-zero duration never becomes zero), saturating.
  std::chrono::milliseconds to_milliseconds() const;
  friend bool operator==(const WireDuration& a, const WireDuration& b) {
    return a.to_milliseconds() == b.to_milliseconds();
  }
};

// Stored with the client and read by no request: every request follows at most five
// redirections and connects within 30 seconds.
struct HttpClientOptions {
  std::optional<std::uint64_t> max_redirections;
  std::optional<WireDuration> connect_timeout;
};

// A file given by path (checked against the file scope) or by its contents.
using FileSource = std::variant<std::string, std::vector<std::uint8_t>>;

struct FilePart {
  FileSource file;
  std::optional<std::string> mime;       // read and not used
  std::optional<std::string> file_name;  // read and not used
};

using FormValue = std::variant<std::string, FilePart>;

struct FormField {
  std::string name;
  FormValue value;
};

struct FormBody {
  std::vector<FormField> fields;  // sent in this order
};
struct JsonBody {
  std::string text;  // the payload's compact JSON text
};
struct TextBody {
  std::string text;
};
struct BytesBody {
  std::vector<std::uint8_t> bytes;
};

using RequestBody = std::variant<FormBody, JsonBody, TextBody, BytesBody>;

enum class ResponseType : std::uint8_t { Json = 1, Text = 2, Binary = 3 };

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

struct HttpRequestOptions {
  std::string method;
  Url url;
  HeaderPairs query;    // appended to the URL's query when sending; not seen by the scope
  HeaderPairs headers;  // names and values already checked by `check_request_header`
  std::optional<RequestBody> body;
  std::optional<WireDuration> timeout;
  ResponseType response_type = ResponseType::Json;
};

// The body of a `ResponseType::Json` response, still to be parsed as one JSON value; a
// failure to parse it becomes `network_error(NetworkFailure::Json, <reader's description>)`.
struct UnparsedJson {
  std::string text;
};

using ResponseData = std::variant<UnparsedJson, std::string, std::vector<std::uint8_t>>;

struct HttpResponseRecord {
  std::string url;  // the request URL as the scope saw it: no query pairs, no redirections
  std::uint16_t status = 0;
  // One entry per header name (lower case), in order of first arrival, with the last value.
  HeaderPairs headers;
  // Every header name (lower case), in order of first arrival, with all its values in order.
  std::vector<std::pair<std::string, std::vector<std::string>>> raw_headers;
  ResponseData data;
};

}  // namespace quillory::http
