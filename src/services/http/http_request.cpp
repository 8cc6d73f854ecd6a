/*
 * Carries out one request for the Http module. http_request checks the URL against the URL scope,
 * the client id against the registry, and any file parts against the file scope. It then builds an
 * OutgoingRequest with the encoded body and its content type and hands it to
 * send_following_redirections. The response becomes a record: header names are lower-cased, the
 * last value per name is kept alongside the list of all values, and the body is stored as JSON
 * text, validated UTF-8 text, or bytes, depending on the response type.
 */
#include "services/http/http_request.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/percent_decode.hpp"
#include "services/http/http_errors.hpp"
#include "services/http/http_send.hpp"
#include "services/http/http_wire.hpp"
#include "services/paths/io_error.hpp"
#include "services/paths/path_rules.hpp"
#include "services/paths/path_scope.hpp"
#include "base/unique_fd.hpp"

namespace quillory::http {
namespace {

Result<std::string> read_whole_file(const std::string& path) {
  // O_CLOEXEC keeps the descriptor out of child processes, and UniqueFd closes it on every return
  // path.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return io_error(errno);
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got == 0) return bytes;
    if (got < 0) {
      // An interrupted read is retried instead of failing the request.
      if (errno == EINTR) continue;
      return io_error(errno);
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

std::size_t utf8_sequence_length(unsigned char lead) {
  // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4.
  // Continuation bytes and invalid leads count as 1 so the scan still advances.
  return lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
}

// Nothing for well-formed UTF-8; otherwise where it goes wrong.
std::optional<std::string> utf8_problem(std::string_view text) {
  // Well-formed text returns here. Otherwise the scan below validates one sequence at a time and
  // stops at the first that fails on its own; for "ab\xC3(" it stops at index 2.
  if (schemes::is_valid_utf8(text)) return std::nullopt;
  std::size_t i = 0;
  while (i < text.size()) {
    // min truncates a sequence cut off by the end of the text, such as a lone 0xE2 as the final
    // byte.
    const std::size_t length = std::min(utf8_sequence_length(static_cast<unsigned char>(text[i])), text.size() - i);
    if (!schemes::is_valid_utf8(text.substr(i, length))) break;
    i += length;
  }
  return "invalid UTF-8 sequence at byte index " + std::to_string(i);
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only ASCII letters change; all other bytes stay as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Every file part named by path must stay inside the file scope.
Result<Unit> check_file_parts(const HttpDeps& deps, const RequestBody& body) {
  const auto* form = std::get_if<FormBody>(&body);
  if (form == nullptr) return Unit{};
  for (const auto& field : form->fields) {
    const auto* part = std::get_if<FilePart>(&field.value);
    if (part == nullptr) continue;
    const auto* path = std::get_if<std::string>(&part->file);
    if (path == nullptr) continue;
    // A path with a parent component is refused even if the scope would permit it, and with no
    // file scope every path is refused. Parts given as byte arrays are not checked.
    if (paths::has_parent_component(*path) || deps.file_scope == nullptr || !deps.file_scope->permits(*path)) {
      return Error(ErrorKind::PathNotAllowed, *path);
    }
  }
  return Unit{};
}

struct EncodedBody {
  std::string bytes;
  std::optional<std::string> content_type;
};

Result<EncodedBody> encode_body(const RequestBody& body) {
  if (const auto* form = std::get_if<FormBody>(&body)) {
    HeaderPairs pairs;
    for (const auto& field : form->fields) {
      if (const auto* text = std::get_if<std::string>(&field.value)) {
        pairs.emplace_back(field.name, *text);
        continue;
      }
      // A file part travels as the JSON text of its bytes.
      const auto& source = std::get<FilePart>(field.value).file;
      // A path is read whole when the request is sent, and a read failure aborts the request with
      // that I/O error.
      if (const auto* path = std::get_if<std::string>(&source)) {
        auto contents = read_whole_file(*path);
        if (!contents) return std::move(contents).error();
        const auto* data = reinterpret_cast<const std::uint8_t*>(contents->data());
        pairs.emplace_back(field.name, byte_array_text({data, contents->size()}));
      } else {
        pairs.emplace_back(field.name, byte_array_text(std::get<std::vector<std::uint8_t>>(source)));
      }
    }
    return EncodedBody{form_urlencoded_text(pairs), "application/x-www-form-urlencoded"};
  }
  if (const auto* json = std::get_if<JsonBody>(&body)) return EncodedBody{json->text, "application/json; charset=utf-8"};
  // Text and byte bodies leave content_type unset.
  if (const auto* text = std::get_if<TextBody>(&body)) return EncodedBody{text->text, std::nullopt};
  const auto& bytes = std::get<BytesBody>(body).bytes;
  return EncodedBody{std::string(bytes.begin(), bytes.end()), std::nullopt};
}

Result<Unit> collect_headers(const HeaderPairs& received, HttpResponseRecord& record) {
  for (const auto& [received_name, value] : received) {
    // A header value that is not valid UTF-8 fails the whole response and names the byte index;
    // header names are instead decoded lossily.
    if (auto problem = utf8_problem(value)) return Error::other(std::move(*problem));
    const std::string name = lower(schemes::utf8_lossy(received_name));
    auto single = std::find_if(record.headers.begin(), record.headers.end(),
                               [&](const auto& entry) { return entry.first == name; });
    // The first occurrence of a name adds an entry to both lists. Later occurrences overwrite the
    // single value, so the last one wins, and append to the raw list, whose entry exists because
    // both lists are filled together. Example: two set-cookie lines "a" and "b" give headers "b"
    // and rawHeaders ["a","b"].
    if (single == record.headers.end()) {
      record.headers.emplace_back(name, value);
      record.raw_headers.emplace_back(name, std::vector<std::string>{value});
    } else {
      single->second = value;
      auto all = std::find_if(record.raw_headers.begin(), record.raw_headers.end(),
                              [&](const auto& entry) { return entry.first == name; });
      all->second.push_back(value);
    }
  }
  return Unit{};
}

}  // namespace

ClientId create_client(ClientRegistry& clients, std::optional<HttpClientOptions> options) {
  return clients.create(options.value_or(HttpClientOptions{}));
}

void drop_client(ClientRegistry& clients, ClientId id) { clients.drop(id); }

Result<HttpResponseRecord> http_request(const HttpDeps& deps, ClientId client, const HttpRequestOptions& options) {
  // The URL scope is checked before the client lookup, so an out-of-scope URL is reported even for
  // an unknown client id.
  if (auto allowed = deps.url_scope.check(options.url); !allowed) return std::move(allowed).error();
  if (!deps.clients.find(client)) return Error(ErrorKind::HttpClientNotInitialized);
  if (options.body) {
    if (auto parts = check_file_parts(deps, *options.body); !parts) return std::move(parts).error();
  }

  OutgoingRequest request;
  auto method = normalize_method(options.method);
  if (!method) return Error::other("invalid HTTP method");
  request.method = std::move(*method);
  request.url = options.url;
  request.query = options.query;
  for (const auto& [name, value] : options.headers) {
    // The reader checks these already; a header line must never carry a line break.
    if (auto problem = check_request_header(name, value)) return Error::other(std::move(*problem));
  }
  request.page_headers = options.headers;
  request.timeout = options.timeout;
  if (options.body) {
    auto encoded = encode_body(*options.body);
    if (!encoded) return std::move(encoded).error();
    request.body = std::move(encoded->bytes);
    request.content_type = std::move(encoded->content_type);
  }

  auto response = send_following_redirections(deps.transport, std::move(request));
  if (!response) return std::move(response).error();

  HttpResponseRecord record;
  // The record carries the requested URL, not the one reached after following redirections.
  record.url = options.url.serialize();
  record.status = response->status;
  if (auto collected = collect_headers(response->headers, record); !collected) return std::move(collected).error();
  std::string& body = response->body;
  switch (options.response_type) {
    case ResponseType::Json:
      // A JSON body is not checked here; response_json parses it later.
      record.data = UnparsedJson{std::move(body)};
      break;
    case ResponseType::Text:
      // A text body must be valid UTF-8, or the request fails with the client's UTF-8 error.
      if (!schemes::is_valid_utf8(body)) return invalid_utf8_body_error();
      record.data = std::move(body);
      break;
    case ResponseType::Binary:
      record.data = std::vector<std::uint8_t>(body.begin(), body.end());
      break;
  }
  return record;
}

}  // namespace quillory::http
