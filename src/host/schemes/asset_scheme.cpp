#include "host/schemes/asset_scheme.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "host/schemes/byte_range.hpp"
#include "host/schemes/mime_type.hpp"
#include "base/percent_decode.hpp"
#include "services/paths/held_path.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory::schemes {
namespace {

constexpr std::string_view kAssetRoot = "asset://localhost/";

bool is_scheme_char(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// A URL as the web view hands it over: a scheme, ":", and no control character or space.
bool is_url(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!is_scheme_char(uri[i], i == 0)) return false;
  }
  return std::none_of(uri.begin(), uri.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
}

SchemeResponse status_only(int status) {
  SchemeResponse response;
  response.status = status;
  response.body = std::string();
  return response;
}

SchemeResponse with_origin(int status, std::string_view origin) {
  SchemeResponse response = status_only(status);
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  return response;
}

struct OpenedFile {
  UniqueFd file;
  std::uint64_t size = 0;
};

// The file a request names, opened, or why not: refused by the scope, or not there to serve.
struct Opening {
  bool refused = false;
  std::optional<OpenedFile> opened;
};

// Holds the file first and asks the scope about where it really is, then opens that same file:
// a link swapped after the check cannot put another file in its place. A path that cannot be
// held is refused or missing as the scope judges it by name. Only regular files are served: a
// folder cannot be read, and a device or pipe has no size and could stream without end.
// Opening never blocks, not even on a pipe.
Opening open_permitted(const std::string& path, const AssetPermits& permits) {
  auto held = hold_object(path);
  if (!held) {
    const auto checked = path_for_scope_check(path);
    return {!checked || !permits(std::filesystem::path(*checked)), std::nullopt};
  }
  if (!permits(std::filesystem::path(held->real_path))) return {true, std::nullopt};
  UniqueFd file = reopen_held(held->fd.get(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!file) return {};
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return {false, OpenedFile{std::move(file), static_cast<std::uint64_t>(info.st_size)}};
}

SchemeResponse serve_whole(std::optional<OpenedFile> opened, const std::string& path, std::string_view origin) {
  if (!opened) return with_origin(404, origin);
  const auto head = read_exact_at(opened->file.get(), 0, std::min<std::uint64_t>(opened->size, kSniffBytes));
  if (!head) return with_origin(404, origin);

  SchemeResponse response = with_origin(200, origin);
  response.mime_type = mime_type_for(head.value(), path);
  response.body = FileRegion{std::move(opened->file), 0, opened->size};
  return response;
}

SchemeResponse serve_range(std::optional<OpenedFile> opened, const std::string& path, std::string_view range_header,
                           std::string_view origin) {
  if (!opened) return with_origin(404, origin);
  const std::uint64_t size = opened->size;

  // Some media stacks ask for "bytes=0-*"; the "*" means nothing more than an open end.
  if (range_header.size() > 1 && range_header.ends_with("-*")) range_header.remove_suffix(1);
  const auto ranges = parse_byte_ranges(range_header, size);
  if (!ranges) return with_origin(400, origin);
  if (ranges->empty()) return with_origin(200, origin);

  const ByteRange first = ranges->front();
  std::uint64_t length = first.length;
  // A long range is answered in one chunk of bounded size; the chunk is never longer than
  // what was asked for.
  if (length > size / 3) length = std::min(length, kLargeRangeChunk);
  const std::uint64_t last = first.start + length - 1;

  const auto head = read_exact_at(opened->file.get(), first.start, std::min<std::uint64_t>(length, kSniffBytes));
  if (!head) return with_origin(422, origin);

  SchemeResponse response = with_origin(206, origin);
  response.headers.emplace_back("Connection", "Keep-Alive");
  response.headers.emplace_back("Accept-Ranges", "bytes");
  response.headers.emplace_back("Content-Length", std::to_string(length));
  response.headers.emplace_back("Content-Range", "bytes " + std::to_string(first.start) + "-" + std::to_string(last) +
                                                     "/" + std::to_string(size));
  response.mime_type = mime_type_for(head.value(), path);
  response.body = FileRegion{std::move(opened->file), first.start, length};
  return response;
}

}  // namespace

std::optional<std::string> asset_path_from_uri(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  if (!uri.starts_with(kAssetRoot)) return std::nullopt;
  const std::string decoded = percent_decode_lossy(uri.substr(kAssetRoot.size()));
  if (decoded.empty() || decoded.front() != '/') return std::nullopt;
  if (decoded.find('\0') != std::string::npos) return std::nullopt;

  // ".." is refused between either separator: a name such as "a\..\b" is harmless on this
  // system, but the same page addresses are written for systems where it is not.
  std::size_t start = 0;
  while (start <= decoded.size()) {
    const auto end = decoded.find_first_of("/\\", start);
    const auto component = std::string_view(decoded).substr(start, end == std::string::npos ? end : end - start);
    if (component == "..") return std::nullopt;
    if (end == std::string::npos) break;
    start = end + 1;
  }

  std::string path;
  start = 1;
  while (start <= decoded.size()) {
    const auto end = decoded.find('/', start);
    const auto component = std::string_view(decoded).substr(start, end == std::string::npos ? end : end - start);
    if (!component.empty() && component != ".") {
      path += '/';
      path += component;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (path.empty()) path = "/";
  return path;
}

SchemeResult serve_asset(const SchemeRequest& request, const AssetPermits& permits, std::string_view origin) {
  if (!is_url(request.uri)) return Error(ErrorKind::InvalidUrl, request.uri);
  const auto path = asset_path_from_uri(request.uri);
  if (!path) return status_only(403);
  Opening opening = open_permitted(*path, permits);
  if (opening.refused) return status_only(403);

  const auto range = request.header("range");
  if (range && is_valid_utf8(*range)) return serve_range(std::move(opening.opened), *path, *range, origin);
  return serve_whole(std::move(opening.opened), *path, origin);
}

}  // namespace quillory::schemes
