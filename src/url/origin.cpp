#include "url/origin.hpp"

namespace quillory::url {
namespace {

bool has_tuple_origin(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

}  // namespace

std::string serialize_origin(const Url& url) {
  if (url.scheme == "blob") {
    const std::string inner_text = url.has_opaque_path ? url.opaque_path : std::string();
    auto inner = parse_url(inner_text);
    if (inner.ok() && (inner->scheme == "http" || inner->scheme == "https")) return serialize_origin(*inner);
    return std::string(kOpaqueOrigin);
  }
  if (!has_tuple_origin(url.scheme) || !url.host) return std::string(kOpaqueOrigin);
  // The parser has already lower-cased the scheme, turned the host to ASCII and dropped a
  // default port.
  std::string out = url.scheme + "://" + url.host->text;
  if (url.port) out += ":" + std::to_string(*url.port);
  return out;
}

std::string origin_of(std::string_view url_text) {
  auto parsed = parse_url(url_text);
  if (!parsed.ok()) return std::string(kOpaqueOrigin);
  return serialize_origin(*parsed);
}

}  // namespace quillory::url
