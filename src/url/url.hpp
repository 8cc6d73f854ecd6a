#pragma once
// Absolute URLs as the WHATWG URL standard parses and serialises them. Only absolute input is
// accepted (there is no base URL to resolve against); special schemes ("http", "https", "ws",
// "wss", "ftp", "file") get their normalisation, other schemes keep opaque hosts and paths.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "url/url_host.hpp"

namespace quillory::url {

struct Url {
  std::string scheme;  // lower case, without ":"
  std::string username;
  std::string password;
  std::optional<Host> host;
  std::optional<std::uint16_t> port;  // never the scheme's default port
  bool has_opaque_path = false;
  std::string opaque_path;         // when `has_opaque_path`
  std::vector<std::string> path;   // otherwise: the segments, percent-encoded
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool is_special() const;
  // The port written in the URL, or the scheme's default port; nullopt when there is neither.
  std::optional<std::uint16_t> port_or_default() const;
  // The URL's serialisation ("href"); with `exclude_fragment`, without "#" and the fragment.
  std::string serialize(bool exclude_fragment = false) const;

  friend bool operator==(const Url&, const Url&) = default;
};

std::optional<std::uint16_t> default_port(std::string_view scheme);

// Parses an absolute URL. The error is the parser's description, for example "relative URL
// without a base", "empty host", "invalid port number", "invalid IPv6 address".
Result<Url, std::string> parse_url(std::string_view input);

}  // namespace quillory::url
