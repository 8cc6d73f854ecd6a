/*
 * Connects the "Http" module to the bridge. Incoming messages are read into one of three
 * operations by their "cmd" tag, and run sends each one to the client registry or to http_request.
 * A request's record is then written out as JSON text. response_json builds that text by hand
 * after reserving an estimated size. A JSON-typed body is parsed before anything is written, so a
 * malformed body becomes a Json network error and no partial record is produced. The runner
 * closure holds a copy of the dependencies, whose members are references.
 */
#include "services/http/http_module.hpp"

#include "base/overloaded.hpp"
#include "bridge/op_table.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "services/http/http_errors.hpp"
#include "services/http/http_request.hpp"

namespace quillory::http {
namespace {

constexpr OpTable<Op, 3> kOps{{
    op<Op, CreateClient>("createClient"),
    op<Op, DropClient>("dropClient"),
    op<Op, HttpRequest>("httpRequest"),
}};
static_assert(kOps.covers_variant());

// Room for the record around the body: the URL and the header block.
std::size_t head_room(const HttpResponseRecord& record) {
  // The 128 bytes cover the fixed keys and the status. Each header is counted twice because it
  // appears under both "headers" and "rawHeaders", plus 16 for quotes, colons and separators.
  // Example: header "a" with value "bc" adds 2*3+16 = 22.
  std::size_t size = record.url.size() + 128;
  for (const auto& [name, value] : record.headers) size += 2 * (name.size() + value.size()) + 16;
  return size;
}

}  // namespace

Op read_op(const json::Value& message) { return kOps.read(message, "cmd", "internally tagged enum HttpCmd"); }

Result<std::string> response_json(HttpResponseRecord record) {
  std::string out;
  std::optional<json::Value> parsed;
  // Parsing comes first so a parse failure returns before anything is appended; the UnparsedJson
  // branch below relies on parsed being set here.
  if (auto* unparsed = std::get_if<UnparsedJson>(&record.data)) {
    auto value = json::parse(unparsed->text);
    if (!value) return network_error(NetworkFailure::Json, std::move(value).error());
    parsed = std::move(value).value();
  }
  // Estimates the output size of the data: unparsed JSON by its text length, text plus 16 for
  // quotes and escapes, and bytes at four characters each, so 10 bytes reserve 40.
  const std::size_t body_room = std::visit(overloaded{
                                               [](const UnparsedJson& json) { return json.text.size(); },
                                               [](const std::string& text) { return text.size() + 16; },
                                               // Up to three digits and a comma a byte.
                                               [](const std::vector<std::uint8_t>& bytes) { return bytes.size() * 4; },
                                           },
                                           record.data);
  // This is only a reservation; if escaping exceeds the estimate, the appends still grow the
  // string.
  out.reserve(head_room(record) + body_room);

  out += R"({"url":)";
  json::append_string(out, record.url);
  out += R"(,"status":)";
  json::append_number(out, static_cast<std::uint64_t>(record.status));
  out += R"(,"headers":{)";
  for (std::size_t i = 0; i < record.headers.size(); ++i) {
    if (i > 0) out += ',';
    json::append_string(out, record.headers[i].first);
    out += ':';
    json::append_string(out, record.headers[i].second);
  }
  // rawHeaders maps each name to an array of every value received for it, while "headers" holds
  // one value per name.
  out += R"(},"rawHeaders":{)";
  for (std::size_t i = 0; i < record.raw_headers.size(); ++i) {
    if (i > 0) out += ',';
    json::append_string(out, record.raw_headers[i].first);
    out += ":[";
    const auto& values = record.raw_headers[i].second;
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (k > 0) out += ',';
      json::append_string(out, values[k]);
    }
    out += ']';
  }
  out += R"(},"data":)";
  std::visit(overloaded{
                 [&](const UnparsedJson&) { json::append_value(out, *parsed); },
                 [&](const std::string& text) { json::append_string(out, text); },
                 [&](const std::vector<std::uint8_t>& bytes) { json::append_bytes(out, bytes); },
             },
             record.data);
  out += '}';
  return out;
}

Outcome run(const Op& op, const HttpModuleDeps& deps) {
  return std::visit(overloaded{
                        [&](const CreateClient& o) -> Outcome {
                          // The new client's id is sent as a bare JSON number.
                          return JsonText{std::to_string(create_client(deps.clients, o.options))};
                        },
                        [&](const DropClient& o) -> Outcome {
                          drop_client(deps.clients, o.client);
                          return JsonText::null();
                        },
                        [&](const HttpRequest& o) -> Outcome {
                          // The file scope is passed by address; check_file_parts treats a null
                          // scope as refusing every path.
                          const HttpDeps http{deps.clients, deps.url_scope, &deps.files, deps.transport};
                          auto record = http_request(http, o.client, o.options);
                          // Failures from the request itself, or from parsing a JSON body, become
                          // the outcome's error.
                          if (!record) return std::move(record).error();
                          auto text = response_json(std::move(record).value());
                          if (!text) return std::move(text).error();
                          return JsonText{std::move(text).value()};
                        },
                    },
                    op);
}

ModuleEntry module(HttpModuleDeps deps) {
  // The runner ignores the call context and works only from the captured dependencies.
  return {kName, typed_module([](const json::Value& message) { return read_op(message); },
                              [deps](Op op, const CallContext&) { return run(op, deps); })};
}

}  // namespace quillory::http
