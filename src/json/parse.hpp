#pragma once
// Strict JSON text to `Value`. Invalid UTF-8, trailing content, lone surrogate escapes and
// nesting deeper than `kMaxDepth` are refused with a description of what went wrong.
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "json/value.hpp"

namespace quillory::json {

inline constexpr int kMaxDepth = 128;

// Any thread. The error is a description such as "expected value at line 1 column 1".
Result<Value, std::string> parse(std::string_view text);

}  // namespace quillory::json
