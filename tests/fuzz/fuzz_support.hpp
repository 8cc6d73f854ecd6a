#pragma once
// What every fuzz target shares: the input as text, and invariant checks that stop the run
// (libFuzzer keeps the input that broke one).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quillory::fuzz {

[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {}) {
  const std::size_t shown = std::min<std::size_t>(detail.size(), 4000);
  std::fprintf(stderr, "\ninvariant broken: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(shown), detail.data());
  std::abort();
}

inline void check(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) fail(what, detail);
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Splits "first\nsecond" at the first newline; without one, the whole input is `first`.
inline std::pair<std::string_view, std::string_view> split_once(std::string_view text, char at = '\n') {
  const auto cut = text.find(at);
  if (cut == std::string_view::npos) return {text, {}};
  return {text.substr(0, cut), text.substr(cut + 1)};
}

}  // namespace quillory::fuzz
