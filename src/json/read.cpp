/*
 * Turns parsed JSON Values into typed results, or throws ReadError with a message naming what was
 * found and what was expected. unexpected describes the value found, and the fail_* helpers build
 * the message and throw. The per-type read overloads, read_integer, Fields and read_tag all report
 * through these helpers. Every failure path ends in fail, so functions whose last statement is a
 * fail call never return without a value.
 */
#include "json/read.hpp"

#include <cmath>

#include "json/write.hpp"

namespace quillory::json {
namespace {

std::string backticked(std::string_view text) { return "`" + std::string(text) + "`"; }

// Numbers in messages are printed by the JSON writer, so they appear as they would be written out.
std::string number_text(const Value& value) {
  std::string out;
  append_value(out, value);
  return out;
}

}  // namespace

std::string unexpected(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return value.as_bool() ? "boolean `true`" : "boolean `false`";
    case Value::Kind::Int:
    case Value::Kind::Uint: return "integer " + backticked(number_text(value));
    case Value::Kind::Double: return "floating point " + backticked(number_text(value));
    case Value::Kind::String: return "string " + quote(value.as_string());
    case Value::Kind::Array:
    // Packed byte arrays and plain arrays share one description, so the packing never shows in
    // messages.
    case Value::Kind::Bytes: return "sequence";
    case Value::Kind::Object: return "map";
  }
  return "value";
}

void fail(std::string description) { throw ReadError{std::move(description)}; }

void fail_type(const Value& value, std::string_view expected) {
  fail("invalid type: " + unexpected(value) + ", expected " + std::string(expected));
}

void fail_value(const Value& value, std::string_view expected) {
  fail("invalid value: " + unexpected(value) + ", expected " + std::string(expected));
}

void fail_missing(std::string_view field) { fail("missing field " + backticked(field)); }

// For example, tag "x" gives "unknown variant `x`, expected `a` or `b`" with two names, and
// "expected one of `a`, `b`, `c`" with three.
void fail_variant(std::string_view name, std::span<const std::string_view> expected) {
  std::string text = "unknown variant " + backticked(name) + ", ";
  if (expected.empty()) {
    text += "there are no variants";
  } else if (expected.size() == 1) {
    text += "expected " + backticked(expected[0]);
  } else if (expected.size() == 2) {
    text += "expected " + backticked(expected[0]) + " or " + backticked(expected[1]);
  } else {
    text += "expected one of ";
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (i) text += ", ";
      text += backticked(expected[i]);
    }
  }
  fail(std::move(text));
}

bool read(const Value& value, Tag<bool>) {
  if (value.kind() != Value::Kind::Bool) fail_type(value, "a boolean");
  return value.as_bool();
}

std::string read(const Value& value, Tag<std::string>) {
  if (!value.is_string()) fail_type(value, "a string");
  return value.as_string();
}

double read(const Value& value, Tag<double>) {
  switch (value.kind()) {
    case Value::Kind::Double: return value.as_double();
    // Integers widen to double; magnitudes above 2^53 may round.
    case Value::Kind::Int: return static_cast<double>(value.as_int());
    case Value::Kind::Uint: return static_cast<double>(value.as_uint());
    default: fail_type(value, "f64");
  }
}

// Int values are checked against both bounds, Uint values only against max. With min 0 and max
// 255, Int -1 and Uint 300 both fail as invalid values, while a string fails as an invalid type.
std::int64_t read_integer(const Value& value, std::int64_t min, std::int64_t max, std::string_view name) {
  if (value.kind() == Value::Kind::Int) {
    if (value.as_int() < min || value.as_int() > max) fail_value(value, name);
    return value.as_int();
  }
  if (value.kind() == Value::Kind::Uint) {
    if (value.as_uint() > static_cast<std::uint64_t>(max)) fail_value(value, name);
    return static_cast<std::int64_t>(value.as_uint());
  }
  fail_type(value, name);
}

std::uint64_t read(const Value& value, Tag<std::uint64_t>) {
  if (value.kind() == Value::Kind::Uint) return value.as_uint();
  if (value.kind() == Value::Kind::Int) fail_value(value, "u64");
  fail_type(value, "u64");
}

std::vector<std::uint8_t> read(const Value& value, Tag<std::vector<std::uint8_t>>) {
  if (value.kind() == Value::Kind::Bytes) return value.as_bytes().data;
  if (value.kind() != Value::Kind::Array) fail_type(value, "a sequence");
  // Only an empty array or one with an element outside 0..255 arrives unpacked.
  std::vector<std::uint8_t> out;
  out.reserve(value.as_array().size());
  // Each element goes through the uint8_t reader, so the first element outside 0..255 throws.
  for (const auto& item : value.as_array()) out.push_back(read(item, Tag<std::uint8_t>{}));
  return out;
}

// Construction throws for anything that is not an object, so every Fields wraps an object.
Fields::Fields(const Value& value, std::string_view expected) : value_(value) {
  if (!value.is_object()) fail_type(value, expected);
}

const Value& Fields::raw(std::string_view name) const {
  const Value* field = value_.find(name);
  // A missing name throws "missing field `name`" instead of returning null.
  if (field == nullptr) fail_missing(name);
  return *field;
}

std::size_t read_tag(const Value& value, std::string_view field, std::span<const std::string_view> names,
                     std::string_view expected) {
  Fields fields(value, expected);
  const Value& tag = fields.raw(field);
  // The tag must be a string; a number or null fails as an invalid type with "variant identifier"
  // as the expected kind.
  if (!tag.is_string()) fail_type(tag, "variant identifier");
  // The result is the position in `names` of the first equal name, so callers index their variants
  // by the order of `names`.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == tag.as_string()) return i;
  }
  fail_variant(tag.as_string(), names);
}

}  // namespace quillory::json
