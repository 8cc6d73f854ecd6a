#pragma once
// Typed reading of JSON values: the one place that turns a request's JSON into the typed
// arguments of an operation, so every module fails with the same family of descriptions:
//
//   missing field `path`
//   unknown variant `foo`, expected one of `a`, `b`, `c`
//   invalid type: string "3", expected i32
//   invalid value: integer `-1`, expected u64
//
// Readers throw `ReadError` while they walk a value; `read_or_error` (and the module table's
// adapters) turn it back into a value at the module boundary.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/error.hpp"
#include "json/value.hpp"

namespace quillory::json {

struct ReadError {
  std::string description;
};

// How a value is named in "invalid type" texts: `integer `5``, `string "a"`, `map`, ...
std::string unexpected(const Value& value);

[[noreturn]] void fail(std::string description);
[[noreturn]] void fail_type(const Value& value, std::string_view expected);
[[noreturn]] void fail_value(const Value& value, std::string_view expected);
[[noreturn]] void fail_missing(std::string_view field);
[[noreturn]] void fail_variant(std::string_view name, std::span<const std::string_view> expected);

// Readers of plain types. Add a `read(const Value&, Tag<T>)` overload for a new type.
template <class T>
struct Tag {};

bool read(const Value& value, Tag<bool>);
std::string read(const Value& value, Tag<std::string>);
double read(const Value& value, Tag<double>);
std::int64_t read_integer(const Value& value, std::int64_t min, std::int64_t max, std::string_view name);
std::uint64_t read(const Value& value, Tag<std::uint64_t>);
std::vector<std::uint8_t> read(const Value& value, Tag<std::vector<std::uint8_t>>);
inline const Value& read(const Value& value, Tag<Value>) { return value; }

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, std::uint64_t>)
T read(const Value& value, Tag<T>) {
  constexpr std::string_view name = std::is_same_v<T, std::int8_t>     ? "i8"
                                    : std::is_same_v<T, std::uint8_t>  ? "u8"
                                    : std::is_same_v<T, std::int16_t>  ? "i16"
                                    : std::is_same_v<T, std::uint16_t> ? "u16"
                                    : std::is_same_v<T, std::int32_t>  ? "i32"
                                    : std::is_same_v<T, std::uint32_t> ? "u32"
                                                                       : "i64";
  return static_cast<T>(read_integer(value, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                                     static_cast<std::int64_t>(std::numeric_limits<T>::max()), name));
}

template <class T>
std::optional<T> read(const Value& value, Tag<std::optional<T>>) {
  if (value.is_null()) return std::nullopt;
  return read(value, Tag<T>{});
}

template <class T>
  requires(!std::is_same_v<T, std::uint8_t>)
std::vector<T> read(const Value& value, Tag<std::vector<T>>) {
  std::vector<T> out;
  if (value.kind() == Value::Kind::Bytes) {
    for (auto b : value.as_bytes().data) out.push_back(read(Value(static_cast<std::uint64_t>(b)), Tag<T>{}));
    return out;
  }
  if (value.kind() != Value::Kind::Array) fail_type(value, "a sequence");
  out.reserve(value.as_array().size());
  for (const auto& item : value.as_array()) out.push_back(read(item, Tag<T>{}));
  return out;
}

template <class T>
std::map<std::string, T> read(const Value& value, Tag<std::map<std::string, T>>) {
  if (!value.is_object()) fail_type(value, "a map");
  std::map<std::string, T> out;
  for (const auto& member : value.as_object()) out[member.key] = read(member.value, Tag<T>{});
  return out;
}

template <class T>
T read_as(const Value& value) {
  return read(value, Tag<T>{});
}

// An object read as a record: named fields, unknown fields ignored, absent and null optional
// fields alike.
class Fields {
 public:
  // `expected` names the record in the "invalid type" text, e.g. "struct ReadFileArgs".
  Fields(const Value& value, std::string_view expected);

  template <class T>
  T get(std::string_view name) const {
    const Value* field = value_.find(name);
    if constexpr (is_optional<T>::value) {
      if (field == nullptr || field->is_null()) return std::nullopt;
      return read(*field, Tag<T>{});
    } else {
      if (field == nullptr) fail_missing(name);
      return read(*field, Tag<T>{});
    }
  }
  // A field that must be present but may be null.
  const Value& raw(std::string_view name) const;
  const Value* find(std::string_view name) const { return value_.find(name); }
  const Value& value() const { return value_; }

 private:
  template <class T>
  struct is_optional : std::false_type {};
  template <class T>
  struct is_optional<std::optional<T>> : std::true_type {};

  const Value& value_;
};

// Reads the tag field of an internally tagged record ("cmd", "type") and returns the index
// of its value in `names`; fails with "missing field" or "unknown variant".
std::size_t read_tag(const Value& value, std::string_view field, std::span<const std::string_view> names,
                     std::string_view expected);

// Runs a reader and turns a thrown ReadError into a value.
template <class F>
auto read_or_error(F&& reader) -> Result<decltype(reader()), ReadError> {
  try {
    return reader();
  } catch (ReadError& error) {
    return std::move(error);
  }
}

}  // namespace quillory::json
