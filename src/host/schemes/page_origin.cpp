/*
 * Derives the origin of a window URL. Non-web schemes map to a localhost host under https, while
 * http and https URLs are reduced to the scheme, the lowercased host and any port that is not the
 * default.
 */
#include "host/schemes/page_origin.hpp"

namespace quillory::schemes {
namespace {

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string page_origin(std::string_view window_url) {
  const auto colon = window_url.find(':');
  const std::string scheme = lower_ascii(window_url.substr(0, colon == std::string_view::npos ? 0 : colon));
  if (scheme != "http" && scheme != "https") return "https://" + scheme + ".localhost";

  std::string_view rest = window_url.substr(colon + 1);
  while (rest.starts_with('/') || rest.starts_with('\\')) rest.remove_prefix(1);
  std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
  // Userinfo is dropped up to the last "@", so "user@host" yields "host".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

  std::string_view host = authority;
  std::string_view port;
  const auto port_colon = authority.rfind(':');
  const auto bracket = authority.rfind(']');
  // A colon inside "[...]" belongs to an IPv6 address, so only a colon after the last "]" starts a
  // port.
  if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
    host = authority.substr(0, port_colon);
    port = authority.substr(port_colon + 1);
  }
  while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
  const bool default_port = (scheme == "http" && port == "80") || (scheme == "https" && port == "443");

  std::string origin = scheme + "://" + lower_ascii(host);
  if (!port.empty() && !default_port) origin += ":" + std::string(port);
  return origin;
}

}  // namespace quillory::schemes
