/*
 * Gives the scheme request and response their header lookup and body length, and reads a
 * file-backed body into memory when the whole of it is needed as bytes.
 */
#include "host/schemes/scheme_message.hpp"

#include <cerrno>
#include <cstring>
#include <limits>

namespace quillory::schemes {
namespace {

// Only ASCII letters are folded, so header names with other bytes must match exactly.
bool same_ascii_case_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<std::string_view> find_header(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (same_ascii_case_insensitive(key, name)) return std::string_view(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> SchemeRequest::header(std::string_view name) const {
  return find_header(headers, name);
}

std::optional<std::string_view> SchemeResponse::header(std::string_view name) const {
  return find_header(headers, name);
}

std::uint64_t SchemeResponse::body_length() const {
  if (const auto* text = std::get_if<std::string>(&body)) return text->size();
  return std::get<FileRegion>(body).length;
}

Result<std::string> read_exact_at(int fd, std::uint64_t offset, std::uint64_t length) {
  // Refuses a length too big to allocate as one string, and an offset plus length past what off_t
  // holds, before either is cast for pread.
  if (length > std::numeric_limits<std::size_t>::max() / 2 ||
      offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - length) {
    return Error::io("region too large");
  }
  std::string bytes(static_cast<std::size_t>(length), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      // An interrupted read is retried; any other failure ends the read with the errno text.
      if (errno == EINTR) continue;
      return Error::io(std::strerror(errno));
    }
    // Zero bytes means the file ended before `length` bytes were read.
    if (n == 0) return Error::io("unexpected end of file");
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

Result<std::string> read_body(const SchemeResponse& response) {
  // A text body is returned as a copy; only a FileRegion touches the file.
  if (const auto* text = std::get_if<std::string>(&response.body)) return *text;
  const auto& region = std::get<FileRegion>(response.body);
  return read_exact_at(region.file.get(), region.offset, region.length);
}

}  // namespace quillory::schemes
