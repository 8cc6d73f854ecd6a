/*
 * Turns a bridge request URI into a key and serves it from an in-memory lookup, trying page-style
 * fallbacks before the root page. The path and the key are derived separately: the key picks the
 * asset, and the full decoded path feeds the MIME choice. The overload for embedded assets only
 * wraps the map's `find` in a lookup.
 */
#include "host/schemes/bridge_scheme.hpp"

#include <ostream>

#include "host/schemes/mime_type.hpp"
#include "base/percent_decode.hpp"

namespace quillory::schemes {
namespace {

constexpr std::string_view kBridgeRoot = "bridge://localhost";

// The decoded path of the request, without the trailing "/".
std::string bridge_path(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string_view path;
  // A URI that does not start with the bridge root leaves the path empty, which becomes the
  // "index.html" key.
  if (uri.starts_with(kBridgeRoot)) path = uri.substr(kBridgeRoot.size());
  if (path.ends_with('/')) path.remove_suffix(1);
  return percent_decode_lossy(path);
}

}  // namespace

std::string bridge_asset_key(std::string_view uri) {
  const std::string path = bridge_path(uri);
  if (path.empty()) return "index.html";
  // The first character is the separator after the host, whatever it is.
  std::size_t first = 1;
  while (first < path.size() && (static_cast<unsigned char>(path[first]) & 0xC0) == 0x80) ++first;
  return path.substr(first);
}

SchemeResult serve_bridge(const SchemeRequest& request, const AssetLookup& lookup, std::string_view origin,
                          std::ostream& diagnostics) {
  const std::string path = bridge_path(request.uri);
  const std::string key = bridge_asset_key(request.uri);
  auto bytes = lookup(key);
  if (!bytes) {
    diagnostics << "Asset `" << key << "` not found; fallback to " << key << ".html\n";
    diagnostics.flush();
    bytes = lookup(key + ".html");
  }
  if (!bytes) bytes = lookup(key + "/index.html");
  if (!bytes) bytes = lookup("index.html");
  if (!bytes) return Error(ErrorKind::AssetNotFound, key);

  SchemeResponse response;
  response.status = 200;
  // The type comes from the served bytes and the requested path, not from the key that finally
  // matched, so a fallback body is typed by the requested suffix unless it sniffs as binary.
  response.mime_type = mime_type_for(*bytes, path);
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  response.body = std::string(*bytes);
  return response;
}

SchemeResult serve_bridge(const SchemeRequest& request, const EmbeddedAssets& assets, std::string_view origin,
                          std::ostream& diagnostics) {
  return serve_bridge(request, AssetLookup([&assets](std::string_view key) { return assets.find(key); }), origin,
                      diagnostics);
}

}  // namespace quillory::schemes
