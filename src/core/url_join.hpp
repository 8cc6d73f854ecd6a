#pragma once
// Just enough URL handling for window addresses: splitting an absolute URL into its parts and
// resolving a reference against a base (RFC 3986, section 5).
#include <optional>
#include <string>
#include <string_view>

namespace quillory {

struct UrlParts {
  std::string scheme;                    // lower case, without ":"
  std::optional<std::string> authority;  // without "//"
  std::string path;
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"

  std::string host() const;                 // authority without user information and port
  std::optional<std::string> port() const;  // the port digits when the authority names one
  std::string to_string() const;
};

// Nullopt when `url` has no scheme.
std::optional<UrlParts> split_url(std::string_view url);
// Resolves `reference` against the absolute `base`; nullopt when `base` is not absolute.
std::optional<std::string> join_url(std::string_view base, std::string_view reference);

}  // namespace quillory
