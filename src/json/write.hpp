#pragma once
// Compact JSON text: no insignificant white space, the standard escapes, non-ASCII characters
// as UTF-8. Non-finite numbers are written as null.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace quillory::json {

void append_string(std::string& out, std::string_view text);
void append_number(std::string& out, double number);
void append_number(std::string& out, std::uint64_t number);
void append_number(std::string& out, std::int64_t number);
// Writes bytes as an array of numbers, "[1,2,3]", without building nodes.
void append_bytes(std::string& out, std::span<const std::uint8_t> bytes);
void append_value(std::string& out, const Value& value);

std::string to_text(const Value& value);
std::string quote(std::string_view text);  // the JSON string literal of a text

}  // namespace quillory::json
