#pragma once
// The one UTF-8 decoder of the program. Well-formed means what the Unicode standard says: no
// overlong forms, no surrogates, nothing past U+10FFFF, no truncated sequence.
#include <cstddef>
#include <optional>
#include <string_view>

namespace quillory::utf8 {

// Length of the well-formed sequence at `at`, or 0 when the bytes there are ill-formed; then
// `bad` receives the length of the maximal ill-formed subpart (at least 1), the part a lossy
// conversion replaces with one U+FFFD.
std::size_t sequence_length(std::string_view text, std::size_t at, std::size_t& bad);

// The code point at `at`, advancing past it; nullopt, with `at` unchanged, when ill-formed.
std::optional<char32_t> decode(std::string_view text, std::size_t& at);

bool is_valid(std::string_view text);

}  // namespace quillory::utf8
