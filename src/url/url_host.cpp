#include "url/url_host.hpp"

#include <idn2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "base/percent_decode.hpp"
#include "url/percent_encoding.hpp"

namespace quillory::url {
namespace {

constexpr std::string_view kInvalidDomainCharacter = "invalid domain character";
constexpr std::string_view kInvalidIdn = "invalid international domain name";
constexpr std::string_view kInvalidIpv4 = "invalid IPv4 address";
constexpr std::string_view kInvalidIpv6 = "invalid IPv6 address";

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hex_digit(char c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// Domains forbid, besides the host bytes, all controls, '%' and DEL.
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// At least one part is always returned: "a." gives "a" and "", and "" gives one empty part.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// One number of an IPv4 address: decimal, octal after a leading "0", hexadecimal after "0x".
// Values past 32 bits saturate; the caller only needs to know they are too large.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  // Example: "0x1F" reads as hex 31, "017" as octal 15, and "0" alone as decimal 0.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    radix = 16;
    input.remove_prefix(2);
  } else if (input.size() >= 2 && input[0] == '0') {
    radix = 8;
    input.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (const char c : input) {
    const int digit = hex_digit(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
    value = value * radix + static_cast<unsigned>(digit);
    // The cap 2^40 stays above every limit parse_ipv4 checks, and the next multiply by at most 16
    // stays within 64 bits.
    if (value > (std::uint64_t{1} << 40)) value = std::uint64_t{1} << 40;
  }
  return value;
}

// Decides whether the host has to be IPv4: a trailing empty label is ignored, then the last label
// must be all digits or a valid IPv4 number, so "a.0x10" qualifies and "a.b" does not.
bool ends_in_a_number(std::string_view input) {
  auto parts = split_dots(input);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
  return parse_ipv4_number(last).has_value();
}

// The dotted form of an IPv4 address; nullopt when the text is no valid address.
std::optional<std::string> parse_ipv4(std::string_view input) {
  auto parts = split_dots(input);
  // One trailing dot is allowed, as in "1.2.3.4.".
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const auto part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out.push_back('.');
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

using Ipv6Pieces = std::array<std::uint16_t, 8>;

// Reads up to eight 16-bit pieces of one to four hex digits, at most one "::", recorded as the
// piece index where it occurs, and an optional dotted IPv4 tail that fills two pieces.
std::optional<Ipv6Pieces> parse_ipv6(std::string_view input) {
  Ipv6Pieces address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };
  const auto eof = [&] { return p >= input.size(); };
  // A leading ':' must be the start of "::".
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (!eof()) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      // A second "::" is refused.
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && !eof() && hex_digit(at(p)) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_digit(at(p)));
      ++p;
      ++length;
    }
    // A '.' after hex digits starts an IPv4 tail: p steps back to re-read those digits as decimal,
    // and the tail needs two free pieces.
    if (!eof() && at(p) == '.') {
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (!eof()) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (eof() || !is_ascii_digit(at(p))) return std::nullopt;
        while (!eof() && is_ascii_digit(at(p))) {
          const auto number = static_cast<unsigned>(at(p) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        // Two dotted numbers fill one piece, the first as the high byte.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (!eof() && at(p) == ':') {
      ++p;
      // A single ':' at the end is refused.
      if (eof()) return std::nullopt;
    } else if (!eof()) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  // Pieces read after "::" move to the end: "1::2" sets compress to 2 and reads 2 into piece 2,
  // which the swap moves to piece 7.
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Pieces& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<std::size_t> compress;
  // Starting at 1 means a single zero piece is never compressed.
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > best) {
      best = end - i;
      compress = i;
    }
    i = end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore_zero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (compress == i) {
      // "::" at the start, otherwise one ':' after the previous piece's separator;
      // [1,0,0,0,0,0,0,2] gives "[1::2]" and [1,0,0,0,0,0,0,0] gives "[1::]".
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    std::string hex;
    unsigned value = address[i];
    // Lower-case hex without leading zeros; a zero piece still writes "0".
    do {
      hex.insert(hex.begin(), kHex[value & 0xF]);
      value >>= 4;
    } while (value != 0);
    out += hex;
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

// Only non-ASCII bytes or an "xn--" label, with "xn" in any case, route a domain through libidn2.
bool needs_idna(std::string_view domain) {
  for (const char c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  for (const auto label : split_dots(domain)) {
    if (label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' && label[2] == '-' &&
        label[3] == '-') {
      return true;
    }
  }
  return false;
}

// Domain to ASCII, not strict: an ASCII domain without "xn--" labels is lower-cased; anything
// else goes through UTS #46 processing. Nullopt with `problem` set on failure.
std::optional<std::string> domain_to_ascii(std::string_view domain, std::string_view& problem) {
  std::string result;
  if (!needs_idna(domain)) {
    result.reserve(domain.size());
    for (const char c : domain) result.push_back(ascii_lower(c));
  } else {
    char* converted = nullptr;
    const std::string input(domain);
    // UTS #46 non-transitional processing without the STD3 rules, as the standard asks; the
    // IDNA2008 checks of libidn2 are somewhat stricter than UTS #46 for unusual code points.
    const int rc = idn2_to_ascii_8z(input.c_str(), &converted, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    if (rc != IDN2_OK) {
      problem = kInvalidIdn;
      return std::nullopt;
    }
    // The owner frees libidn2's buffer with idn2_free when the function returns, after the copy
    // into result.
    const std::unique_ptr<char, decltype(&idn2_free)> owner(converted, &idn2_free);
    result = converted;
  }
  // An empty domain is refused as an invalid name.
  if (result.empty()) {
    problem = kInvalidIdn;
    return std::nullopt;
  }
  // Runs on the ASCII result, so forbidden bytes coming from either branch are caught.
  for (const char c : result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
      problem = kInvalidDomainCharacter;
      return std::nullopt;
    }
  }
  return result;
}

}  // namespace

// Special hosts are percent-decoded before conversion, so "%41" becomes "A" and then "a"; opaque
// hosts keep their '%' sequences as written.
Result<Host, std::string> parse_host(std::string_view input, bool opaque) {
  if (!input.empty() && input.front() == '[') {
    // A '[' without a closing ']' is an invalid IPv6 address.
    if (input.back() != ']') return std::string(kInvalidIpv6);
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::string(kInvalidIpv6);
    return Host{HostKind::Ipv6, serialize_ipv6(*address)};
  }
  if (opaque) {
    for (const char c : input) {
      if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::string(kInvalidDomainCharacter);
    }
    if (input.empty()) return Host{HostKind::Empty, {}};
    return Host{HostKind::Opaque, percent_encode(input, EncodeSet::C0Control)};
  }
  const std::string domain = schemes::percent_decode_bytes(input);
  // The decoded bytes must form valid UTF-8 before domain conversion.
  if (!schemes::is_valid_utf8(domain)) return std::string(kInvalidIdn);
  std::string_view problem;
  auto ascii = domain_to_ascii(domain, problem);
  if (!ascii) return std::string(problem);
  if (ends_in_a_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) return std::string(kInvalidIpv4);
    return Host{HostKind::Ipv4, std::move(*address)};
  }
  return Host{HostKind::Domain, std::move(*ascii)};
}

}  // namespace quillory::url
