/*
 * Tests serve_bridge and bridge_asset_key, which turn a bridge URI into an asset key, look it up
 * through an AssetLookup callback or an EmbeddedAssets set, and report fallbacks on a diagnostics
 * stream. The tests pin the order of lookups, the error text when every lookup misses, and the
 * headers and type of a hit.
 */
#include "host/schemes/bridge_scheme.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quillory::schemes {
namespace {

// Builds a request that carries only its URI, with no headers.
SchemeRequest get(std::string uri) {
  SchemeRequest request;
  request.uri = std::move(uri);
  return request;
}

TEST(BridgeScheme, EmptySetFailsAfterFourLookupsAndOneDiagnosticLine) {
  std::vector<std::string> keys;
  // Records every key asked for, in order, and always misses, so the whole fallback chain is seen.
  const AssetLookup lookup = [&keys](std::string_view key) -> std::optional<std::string_view> {
    keys.emplace_back(key);
    return std::nullopt;
  };
  std::ostringstream diagnostics;
  const auto result = serve_bridge(get("bridge://localhost/"), lookup, "http://127.0.0.1:8741", diagnostics);

  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().value(), "asset not found: index.html");
  // The order tried is the key, the key with ".html", the key with "/index.html", and then the key
  // once more; only the first fallback writes a diagnostic line.
  EXPECT_EQ(keys, (std::vector<std::string>{"index.html", "index.html.html", "index.html/index.html", "index.html"}));
  EXPECT_EQ(diagnostics.str(), "Asset `index.html` not found; fallback to index.html.html\n");
}

TEST(BridgeScheme, TheProgramsOwnEmptySetFails) {
  std::ostringstream diagnostics;
  // A default-constructed EmbeddedAssets holds nothing; the query is dropped from the key named in
  // the error.
  const auto result = serve_bridge(get("bridge://localhost/app/main.js?v=2"), EmbeddedAssets(), "x", diagnostics);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().value(), "asset not found: app/main.js");
}

TEST(BridgeScheme, KeyFromUri) {
  // Per these cases, an empty or root path, another host or another scheme all map to index.html,
  // a trailing slash is dropped, and percent escapes are decoded, with an invalid byte becoming
  // the replacement character.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bridge://localhost", "index.html"},
      {"bridge://localhost/", "index.html"},
      {"bridge://localhost/?q=1#top", "index.html"},
      {"bridge://localhost/docs/", "docs"},
      {"bridge://localhost/a%20b.html#x", "a b.html"},
      {"bridge://localhost/%E2%82%AC.js", "\xE2\x82\xAC.js"},
      {"bridge://localhost/bad%FF", "bad\xEF\xBF\xBD"},
      {"bridge://otherhost/x.js", "index.html"},
      {"https://localhost/x.js", "index.html"},
  };
  for (const auto& [uri, key] : cases) EXPECT_EQ(bridge_asset_key(uri), key) << uri;
}

TEST(BridgeScheme, FallbackHitAnswersWithOriginAndType) {
  // "about" misses and "about.html" hits, so the answer comes from the first fallback.
  const EmbeddedAssets assets({{"about.html", "<html></html>"}, {"index.html", "root"}});
  std::ostringstream diagnostics;
  const auto result = serve_bridge(get("bridge://localhost/about"), assets, "https://member.example", diagnostics);

  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->header("access-control-allow-origin"), "https://member.example");
  // The response carries no Content-Security-Policy header.
  EXPECT_EQ(result->header("Content-Security-Policy"), std::nullopt);
  EXPECT_EQ(result->mime_type, "text/html");
  EXPECT_EQ(std::get<std::string>(result->body), "<html></html>");
  EXPECT_EQ(diagnostics.str(), "Asset `about` not found; fallback to about.html\n");
}

}  // namespace
}  // namespace quillory::schemes
