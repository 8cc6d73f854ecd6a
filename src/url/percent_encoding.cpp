/*
 * Builds the percent-encode sets as nested tests: fragment and query each start from the C0
 * control set, and path, userinfo, component and form each add bytes to the set before them. The
 * encoders write each byte of the chosen set as "%XX". form_urlencode differs from percent_encode
 * only in turning a space into "+" before the set test.
 */
#include "url/percent_encoding.hpp"

namespace quillory::url {
namespace {

// Bytes above 0x7E belong here, so every byte of a multi-byte UTF-8 character is encoded by every
// set built on this one.
bool in_c0_control(unsigned char c) { return c < 0x20 || c > 0x7E; }
bool in_fragment(unsigned char c) {
  return in_c0_control(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
bool in_query(unsigned char c) {
  return in_c0_control(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
bool in_path(unsigned char c) {
  return in_query(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
}
bool in_userinfo(unsigned char c) {
  // The range '[' to '^' covers '[', '\\', ']' and '^'.
  return in_path(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') ||
         c == '|';
}
bool in_component(unsigned char c) {
  return in_userinfo(c) || (c >= '$' && c <= '&') || c == '+' || c == ',';
}
bool in_form(unsigned char c) {
  return in_component(c) || c == '!' || (c >= '\'' && c <= ')') || c == '~';
}

constexpr char kHex[] = "0123456789ABCDEF";

void append_escaped(std::string& out, unsigned char c) {
  out.push_back('%');
  // Example: byte 0xE9 gives "%E9", the high nibble 0xE first, then the low nibble 9.
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0x0F]);
}

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) {
  switch (set) {
    case EncodeSet::C0Control: return in_c0_control(byte);
    case EncodeSet::Fragment: return in_fragment(byte);
    case EncodeSet::Query: return in_query(byte);
    // SpecialQuery is the query set plus the apostrophe.
    case EncodeSet::SpecialQuery: return in_query(byte) || byte == '\'';
    case EncodeSet::Path: return in_path(byte);
    case EncodeSet::Userinfo: return in_userinfo(byte);
    case EncodeSet::Component: return in_component(byte);
    case EncodeSet::FormUrlencoded: return in_form(byte);
  }
  // Reached only for a value outside the enum; such a byte is treated as encoded.
  return true;
}

void percent_encode_into(std::string& out, std::string_view bytes, EncodeSet set) {
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (in_encode_set(c, set)) {
      append_escaped(out, c);
    } else {
      out.push_back(ch);
    }
  }
}

std::string percent_encode(std::string_view bytes, EncodeSet set) {
  std::string out;
  out.reserve(bytes.size());
  percent_encode_into(out, bytes, set);
  return out;
}

std::string form_urlencode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // The space test comes first because a space is also in the form set and would otherwise
    // become "%20".
    if (c == ' ') {
      out.push_back('+');
    } else if (in_form(c)) {
      append_escaped(out, c);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

}  // namespace quillory::url
