#pragma once
// The neutral request and response of the two URL schemes. The platform layer fills a
// `SchemeRequest` from the web view's request and turns a `SchemeResponse` into the web view's
// response; the handlers themselves know nothing of the toolkit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "base/unique_fd.hpp"

namespace quillory::schemes {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct SchemeRequest {
  std::string method = "GET";
  std::string uri;
  // In the order the web view lists them.
  HeaderList headers;
  std::string body;

  // The first header named `name`, compared without regard to ASCII case.
  std::optional<std::string_view> header(std::string_view name) const;
};

// A stretch of an open file that the platform layer streams as the body, so that a large file
// never has to sit in memory whole.
struct FileRegion {
  UniqueFd file;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct SchemeResponse {
  int status = 200;
  std::optional<std::string> mime_type;
  HeaderList headers;
  std::variant<std::string, FileRegion> body;

  // The first header named `name`, compared without regard to ASCII case.
  std::optional<std::string_view> header(std::string_view name) const;
  // Bytes of the body: the text itself or the file region's length.
  std::uint64_t body_length() const;
};

// What a scheme handler gives back: a response, or a failure that the page sees as a failed
// request.
using SchemeResult = Result<SchemeResponse>;

// Reads `length` bytes at `offset` of `fd` without moving the file offset. Fails when the file
// ends early or the system refuses; the error carries the system's description.
Result<std::string> read_exact_at(int fd, std::uint64_t offset, std::uint64_t length);

// The whole body as bytes: the text, or the region read from its file.
Result<std::string> read_body(const SchemeResponse& response);

}  // namespace quillory::schemes
