/*
 * Writes `Value` trees as compact JSON text appended to a caller's string. `append_value`
 * dispatches on the node kind and recurses into arrays and objects. Strings and object keys go
 * through `append_string`, and numbers through the `append_number` overloads. Byte arrays are
 * written from a precomputed table of "0," to "255," texts instead of being formatted one number
 * at a time. `to_text` and `quote` start from an empty string.
 */
#include "json/write.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/large_buffer.hpp"

namespace quillory::json {
namespace {

// "0," to "255," precomputed: byte arrays are the bulk of large answers.
struct ByteTexts {
  std::array<std::array<char, 4>, 256> text{};
  std::array<std::uint8_t, 256> length{};
  ByteTexts() {
    for (int b = 0; b < 256; ++b) {
      // Up to three digits go into the first three chars, then the comma: 7 gives "7," with length
      // 2, and 255 gives "255," with length 4.
      auto [end, ec] = std::to_chars(text[b].data(), text[b].data() + 3, b);
      (void)ec;
      *end = ',';
      length[b] = static_cast<std::uint8_t>(end - text[b].data() + 1);
    }
  }
};
const ByteTexts kByteTexts;

// Bytes of 0x80 and above need no escape, so UTF-8 sequences pass through unchanged.
bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

}  // namespace

void append_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t run = 0;  // start of the pending run of characters that need no escape
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!needs_escape(c)) continue;
    // Copies the pending unescaped run in one append before writing the escape.
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xf]);
    }
  }
  out.append(text.data() + run, text.size() - run);
  out.push_back('"');
}

void append_number(std::string& out, double number) {
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  char buffer[32];
  // to_chars gives the shortest round-trip form, so 1.0 becomes "1" and gets ".0" appended, while
  // 1e21 keeps its exponent.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  (void)ec;
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  out += text;
  // Keep floating point numbers recognisable as such: 1.0 rather than 1.
  if (text.find_first_of(".eEn") == std::string_view::npos) out += ".0";
}

void append_number(std::string& out, std::uint64_t number) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  (void)ec;
  out.append(buffer, end);
}

void append_number(std::string& out, std::int64_t number) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  (void)ec;
  out.append(buffer, end);
}

void append_bytes(std::string& out, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    out += "[]";
    return;
  }
  const std::size_t start = out.size();
  // Reserves the worst case of four chars per byte plus '['; for example, 3 bytes need 13. The
  // final byte's four-char copy therefore always stays inside the buffer.
  reserve_large(out, start + 1 + bytes.size() * 4);
  out.resize(start + 1 + bytes.size() * 4);
  char* p = out.data() + start;
  *p++ = '[';
  for (auto b : bytes) {
    // Four bytes are always copied; the length says how many count.
    std::memcpy(p, kByteTexts.text[b].data(), 4);
    // Advancing only by the real length lets the next entry overwrite the unused chars.
    p += kByteTexts.length[b];
  }
  // Replaces the final comma: "[1,2,3," becomes "[1,2,3]", and the string then shrinks to those 7
  // chars.
  p[-1] = ']';
  out.resize(static_cast<std::size_t>(p - out.data()));
}

void append_value(std::string& out, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null: out += "null"; return;
    case Value::Kind::Bool: out += value.as_bool() ? "true" : "false"; return;
    case Value::Kind::Int: append_number(out, value.as_int()); return;
    case Value::Kind::Uint: append_number(out, value.as_uint()); return;
    case Value::Kind::Double: append_number(out, value.as_double()); return;
    case Value::Kind::String: append_string(out, value.as_string()); return;
    case Value::Kind::Bytes: append_bytes(out, value.as_bytes().data); return;
    case Value::Kind::Array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : value.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        append_value(out, item);
      }
      out.push_back(']');
      return;
    }
    case Value::Kind::Object: {
      out.push_back('{');
      bool first = true;
      for (const auto& member : value.as_object()) {
        if (!first) out.push_back(',');
        first = false;
        append_string(out, member.key);
        out.push_back(':');
        append_value(out, member.value);
      }
      out.push_back('}');
      return;
    }
  }
}

std::string to_text(const Value& value) {
  std::string out;
  append_value(out, value);
  return out;
}

std::string quote(std::string_view text) {
  std::string out;
  // The reservation assumes no escapes; escaped characters can still grow the string beyond it.
  reserve_large(out, text.size() + 2);
  append_string(out, text);
  return out;
}

}  // namespace quillory::json
