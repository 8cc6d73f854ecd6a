#pragma once
// A module's operations as one table: each entry names an operation and reads its request into
// one alternative of the module's operation variant. The name list of the reader's "expected
// one of" text and the routing both come from the table, and a table that does not cover the
// variant in order fails to compile:
//
//   using Op = std::variant<ReadFile, WriteFile>;
//   constexpr OpTable<Op, 2> kOps{{op<Op, ReadFile>("readFile"), op<Op, WriteFile>("writeFile")}};
//   static_assert(kOps.covers_variant());
//
// `op<Op, T>` reads with `read_op(message, std::type_identity<T>{})`, found beside `T`.
#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <variant>

#include "json/read.hpp"

namespace quillory {

template <class T, class Variant>
struct alternative_index;
template <class T, class... Ts>
struct alternative_index<T, std::variant<Ts...>> {
  static constexpr std::size_t value = [] {
    constexpr bool same[] = {std::is_same_v<T, Ts>...};
    for (std::size_t i = 0; i < sizeof...(Ts); ++i) {
      if (same[i]) return i;
    }
    return sizeof...(Ts);
  }();
  static_assert(value < sizeof...(Ts), "the type is not an alternative of the operation variant");
};

template <class Op>
struct OpEntry {
  std::string_view name;
  std::size_t alternative;
  Op (*read)(const json::Value& message);  // throws json::ReadError
};

template <class Op, class T>
constexpr OpEntry<Op> op(std::string_view name) {
  return {name, alternative_index<T, Op>::value,
          [](const json::Value& message) -> Op { return read_op(message, std::type_identity<T>{}); }};
}

template <class Op, std::size_t N>
class OpTable {
 public:
  constexpr OpTable(std::array<OpEntry<Op>, N> entries) : entries_(entries) {
    for (std::size_t i = 0; i < N; ++i) names_[i] = entries_[i].name;
  }

  // True when entry i reads alternative i, for every alternative.
  constexpr bool covers_variant() const {
    if (N != std::variant_size_v<Op>) return false;
    for (std::size_t i = 0; i < N; ++i) {
      if (entries_[i].alternative != i) return false;
    }
    return true;
  }

  const std::array<std::string_view, N>& names() const { return names_; }

  // Reads the tag field `tag` of `message` and then the operation it names. Throws
  // json::ReadError ("missing field", "unknown variant ..., expected one of ...").
  Op read(const json::Value& message, std::string_view tag, std::string_view expected) const {
    return entries_[json::read_tag(message, tag, names_, expected)].read(message);
  }

 private:
  std::array<OpEntry<Op>, N> entries_;
  std::array<std::string_view, N> names_{};
};

}  // namespace quillory
