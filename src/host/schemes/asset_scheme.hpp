#pragma once
// The "asset" scheme: serves local files that the asset-protocol scope allows, whole or by
// byte range. Page addresses read "asset://localhost/" + the percent-encoded absolute path.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/schemes/scheme_message.hpp"

namespace quillory::schemes {

// Any thread. True when the asset-protocol scope allows `path`, which is already in the form the
// scope compares: the real path of a file the handler holds open, or for a path that cannot be
// opened, `path_for_scope_check` of it. It is tested as text (`PathScope::permits_canonical`):
// a check that looked the path up again could meet another file than the one held.
using AssetPermits = std::function<bool(const std::filesystem::path&)>;

// A range answer carries at most this many bytes when the range asked for is longer than a
// third of the file, so that a media element's open-ended first request stays small.
inline constexpr std::uint64_t kLargeRangeChunk = 400 * 1024;

// The file path a request URI names, or nullopt when it must be refused. The text up to the
// end of the path after "asset://localhost/" is percent-decoded once (invalid UTF-8 becomes
// U+FFFD); it is refused when it is empty or relative, holds a NUL, or has a ".." component
// between any mix of "/" and "\" separators. Empty and "." components are dropped.
std::optional<std::string> asset_path_from_uri(std::string_view uri);

// Answers one request. Refusals (traversal, outside the scope) are 403 with an empty body and
// no header; every other answer carries "Access-Control-Allow-Origin: <origin>". Fails only
// when `request.uri` is not a URL. Opens and reads the file, so it blocks: call it off the UI
// thread. Any thread.
SchemeResult serve_asset(const SchemeRequest& request, const AssetPermits& permits, std::string_view origin);

}  // namespace quillory::schemes
