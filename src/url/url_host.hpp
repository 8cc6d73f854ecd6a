#pragma once
// Host parsing and serialisation of the WHATWG URL standard: domains (through domain to ASCII),
// IPv4 addresses in all their legacy spellings, IPv6 addresses, opaque hosts.
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace quillory::url {

enum class HostKind { Domain, Ipv4, Ipv6, Opaque, Empty };

struct Host {
  HostKind kind = HostKind::Empty;
  std::string text;  // the serialised host; an IPv6 address with its brackets
  friend bool operator==(const Host&, const Host&) = default;
};

// Parses the host part of a URL as written (still percent-encoded). `opaque` is true for
// schemes that are not special, whose hosts are kept as opaque text. The error is the parser's
// description.
Result<Host, std::string> parse_host(std::string_view input, bool opaque);

}  // namespace quillory::url
