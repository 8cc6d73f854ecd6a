// The readers of the "Http" module's messages.
#include <limits>

#include "services/http/http_module.hpp"
#include "services/http/http_wire.hpp"

namespace quillory::http {
namespace {

constexpr std::uint32_t kNanosPerSecond = 1'000'000'000u;

// Only maxRedirections and connectTimeout are read; a missing or null connectTimeout leaves that
// option unset.
HttpClientOptions read_client_options(const json::Value& value) {
  const json::Fields fields(value, "struct ClientBuilder");
  HttpClientOptions options;
  options.max_redirections = fields.get<std::optional<std::uint64_t>>("maxRedirections");
  if (const json::Value* timeout = fields.find("connectTimeout"); timeout != nullptr && !timeout->is_null()) {
    options.connect_timeout = read_duration(*timeout);
  }
  return options;
}

// Name to text, in the page's order.
HeaderPairs read_text_pairs(const json::Value& value) {
  // Every value must be a JSON string; read_as fails on anything else. Pairs keep the object's
  // iteration order.
  if (!value.is_object()) json::fail_type(value, "a map");
  HeaderPairs pairs;
  pairs.reserve(value.as_object().size());
  for (const auto& member : value.as_object()) pairs.emplace_back(member.key, json::read_as<std::string>(member.value));
  return pairs;
}

FileSource read_file_source(const json::Value& value) {
  // A string is taken as a path and an array as a byte list. An array that does not read as bytes,
  // such as one containing 300, falls through to the untagged FilePart failure rather than the
  // byte reader's own error.
  if (value.is_string()) return value.as_string();
  if (value.is_array()) {
    auto bytes = json::read_or_error([&] { return json::read_as<std::vector<std::uint8_t>>(value); });
    if (bytes) return std::move(bytes).value();
  }
  json::fail("data did not match any variant of untagged enum FilePart");
}

ResponseType read_response_type(const json::Value& value) {
  // Values 1 to 3 are cast straight to ResponseType, so the enum's numbering must match these wire
  // numbers; 0 or 4 fails through fail_value.
  const auto number = json::read_as<std::uint8_t>(value);
  if (number < 1 || number > 3) json::fail_value(value, "one of `1`, `2`, `3`");
  return static_cast<ResponseType>(number);
}

// The index of the matched tag chooses the case in read_request_body: 0 Form, 1 Json, 2 Text, 3
// Bytes.
constexpr std::array<std::string_view, 4> kBodyTypes = {"Form", "Json", "Text", "Bytes"};

}  // namespace

WireDuration read_duration(const json::Value& value) {
  if (value.is_object()) {
    const json::Fields fields(value, "struct Duration");
    const auto secs = fields.get<std::uint64_t>("secs");
    const auto nanos = fields.get<std::uint32_t>("nanos");
    // Whole seconds found in nanos carry into secs, and the sum saturates at the uint64 maximum.
    // Example: secs 5 with nanos 2'500'000'000 gives 7 seconds and 500'000'000 nanoseconds.
    const std::uint64_t carried = nanos / kNanosPerSecond;
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    return {secs > max - carried ? max : secs + carried, nanos % kNanosPerSecond};
  }
  // A bare number is taken as whole seconds with no nanoseconds.
  if (value.is_number()) return WireDuration::seconds(json::read_as<std::uint64_t>(value));
  json::fail_type(value, "struct Duration");
}

FormValue read_form_value(const json::Value& value) {
  if (value.is_string()) return value.as_string();
  // An object counts as a file part only if it has a "file" key; any other object, and any other
  // type, fails as matching neither variant.
  if (value.is_object() && value.find("file") != nullptr) {
    const json::Fields fields(value, "struct FilePart");
    FilePart part;
    part.file = read_file_source(fields.raw("file"));
    part.mime = fields.get<std::optional<std::string>>("mime");
    part.file_name = fields.get<std::optional<std::string>>("fileName");
    return part;
  }
  json::fail("data did not match any variant of untagged enum FormPart");
}

RequestBody read_request_body(const json::Value& value) {
  if (!value.is_object()) json::fail_type(value, "adjacently tagged enum Body");
  const std::size_t type = json::read_tag(value, "type", kBodyTypes, "adjacently tagged enum Body");
  const json::Value* payload = value.find("payload");
  if (payload == nullptr) json::fail_missing("payload");
  switch (type) {
    case 0: {
      if (!payload->is_object()) json::fail_type(*payload, "a map");
      FormBody form;
      form.fields.reserve(payload->as_object().size());
      for (const auto& member : payload->as_object()) {
        form.fields.push_back({member.key, read_form_value(member.value)});
      }
      return form;
    }
    // A JSON body is kept as text written back from the parsed payload, so its spacing comes from
    // to_text, not from the page.
    case 1: return JsonBody{json::to_text(*payload)};
    case 2: return TextBody{json::read_as<std::string>(*payload)};
    // Index 3 (Bytes) lands here; the payload must read as a byte array.
    default: return BytesBody{json::read_as<std::vector<std::uint8_t>>(*payload)};
  }
}

HttpRequestOptions read_request_options(const json::Value& value) {
  const json::Fields fields(value, "struct HttpRequestBuilder");
  HttpRequestOptions options;
  options.method = fields.get<std::string>("method");
  // The URL is parsed while reading, so a malformed one fails the whole message as a read error.
  auto url = parse_url(fields.get<std::string>("url"));
  if (!url) json::fail(std::move(url).error());
  options.url = std::move(url).value();
  if (const json::Value* query = fields.find("query"); query != nullptr && !query->is_null()) {
    options.query = read_text_pairs(*query);
  }
  if (const json::Value* headers = fields.find("headers"); headers != nullptr && !headers->is_null()) {
    options.headers = read_text_pairs(*headers);
    // Each header is checked while reading, so one bad header fails the message before it is
    // dispatched.
    for (const auto& [name, text] : options.headers) {
      if (auto problem = check_request_header(name, text)) json::fail(std::move(*problem));
    }
  }
  if (const json::Value* body = fields.find("body"); body != nullptr && !body->is_null()) {
    options.body = read_request_body(*body);
  }
  if (const json::Value* timeout = fields.find("timeout"); timeout != nullptr && !timeout->is_null()) {
    options.timeout = read_duration(*timeout);
  }
  // Without responseType, the options keep their default response type.
  if (const json::Value* type = fields.find("responseType"); type != nullptr && !type->is_null()) {
    options.response_type = read_response_type(*type);
  }
  return options;
}

CreateClient read_op(const json::Value& message, std::type_identity<CreateClient>) {
  const json::Fields fields(message, "struct variant HttpCmd::CreateClient");
  const json::Value* options = fields.find("options");
  // A missing or null "options" leaves the optional empty, and create_client then falls back to
  // default options.
  if (options == nullptr || options->is_null()) return {};
  return {read_client_options(*options)};
}
DropClient read_op(const json::Value& message, std::type_identity<DropClient>) {
  const json::Fields fields(message, "struct variant HttpCmd::DropClient");
  return {fields.get<ClientId>("client")};
}
HttpRequest read_op(const json::Value& message, std::type_identity<HttpRequest>) {
  const json::Fields fields(message, "struct variant HttpCmd::HttpRequest");
  const auto client = fields.get<ClientId>("client");
  const json::Value* options = fields.find("options");
  // Unlike createClient, a request cannot omit its options.
  if (options == nullptr) json::fail_missing("options");
  return {client, read_request_options(*options)};
}

}  // namespace quillory::http
