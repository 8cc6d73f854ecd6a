#pragma once
// The "bridge" scheme: serves the embedded files to a local window's page.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "host/schemes/embedded_assets.hpp"
#include "host/schemes/scheme_message.hpp"

namespace quillory::schemes {

using AssetLookup = std::function<std::optional<std::string_view>(std::string_view key)>;

// The key a request URI names: cut at "?" or "#", the rest after "bridge://localhost" (nothing
// for any other start), one trailing "/" removed, percent-decoded, the leading character
// dropped; "index.html" for the empty path.
std::string bridge_asset_key(std::string_view uri);

// Looks the key up, then with ".html" appended, then with "/index.html" appended, then
// "index.html"; the first miss writes one line to `diagnostics`. A hit answers 200 with the
// window origin as "Access-Control-Allow-Origin"; four misses fail with "asset not found: " and
// the key. Works in memory only. Any thread.
SchemeResult serve_bridge(const SchemeRequest& request, const AssetLookup& lookup, std::string_view origin,
                          std::ostream& diagnostics);
SchemeResult serve_bridge(const SchemeRequest& request, const EmbeddedAssets& assets, std::string_view origin,
                          std::ostream& diagnostics);

}  // namespace quillory::schemes
