/*
 * Implements lookups, in-place edits and equality for the JSON document model. Object members are
 * searched linearly, so `find`, `set` and `take` all cost time proportional to the member count.
 * Equality treats a `Bytes` node and a plain array holding the same numbers as one value.
 */
#include "json/value.hpp"

#include <algorithm>

namespace quillory::json {

// Non-negative values go into the unsigned alternative, so 5 built from a signed and from an
// unsigned integer compare equal in the variant comparison below.
Value::Value(std::int64_t i) {
  if (i >= 0) {
    data_ = static_cast<std::uint64_t>(i);
  } else {
    data_ = i;
  }
}

// Returns the first match; keys are kept unique, so it is the only one.
const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  for (const auto& member : as_object()) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

Value* Value::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Value&>(*this).find(key));
}

// On a value that is not an object, `find` returns nullptr and `as_object` then throws
// std::bad_variant_access.
void Value::set(std::string_view key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  as_object().push_back(Member{std::string(key), std::move(value)});
}

// Erasing keeps the remaining members in insertion order.
Value Value::take(std::string_view key) {
  if (!is_object()) return {};
  auto& members = as_object();
  auto it = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.key == key; });
  if (it == members.end()) return {};
  Value out = std::move(it->value);
  members.erase(it);
  return out;
}

bool operator==(const Value& a, const Value& b) {
  // A byte array and a plain array of the same numbers are the same JSON value.
  if (a.kind() == Value::Kind::Bytes && b.kind() == Value::Kind::Array) return b == a;
  // Compares element by element: the array [1,2] equals Bytes {1,2}, because `Value(1)` is stored
  // as Uint, as is each converted byte.
  if (a.kind() == Value::Kind::Array && b.kind() == Value::Kind::Bytes) {
    const auto& items = a.as_array();
    const auto& bytes = b.as_bytes().data;
    if (items.size() != bytes.size()) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (items[i] != Value(static_cast<std::uint64_t>(bytes[i]))) return false;
    }
    return true;
  }
  if (a.kind() == Value::Kind::Bytes && b.kind() == Value::Kind::Bytes) {
    return a.as_bytes().data == b.as_bytes().data;
  }
  return a.data_ == b.data_;
}

}  // namespace quillory::json
