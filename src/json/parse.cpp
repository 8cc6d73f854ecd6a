#include "json/parse.hpp"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "base/large_buffer.hpp"

namespace quillory::json {
namespace {

namespace od = simdjson::ondemand;

// A parser keeps buffers of several bytes per byte of the largest text it has read: kept after
// a file of 50 MB, they would hold on to more than half a gigabyte for good. Buffers for texts
// of up to a few ten megabytes (a 10 MB file) are kept, which spares every such message
// growing them again; larger ones go once the text is read.
constexpr std::size_t kKeptParserCapacity = std::size_t{64} << 20;

class ParserBuffersBound {
 public:
  explicit ParserBuffersBound(od::parser& parser) : parser_(parser) {}
  ParserBuffersBound(const ParserBuffersBound&) = delete;
  ParserBuffersBound& operator=(const ParserBuffersBound&) = delete;
  ~ParserBuffersBound() {
    if (parser_.capacity() > kKeptParserCapacity) parser_ = od::parser{};
  }

 private:
  od::parser& parser_;
};

struct Failure {
  simdjson::error_code code;
};

std::string describe(simdjson::error_code code) {
  using simdjson::error_code;
  switch (code) {
    case error_code::EMPTY: return "EOF while parsing a value";
    case error_code::UTF8_ERROR: return "invalid UTF-8 in the input";
    case error_code::UNCLOSED_STRING: return "EOF while parsing a string";
    case error_code::STRING_ERROR: return "invalid string or escape";
    case error_code::NUMBER_ERROR:
    case error_code::NUMBER_OUT_OF_RANGE: return "invalid number";
    case error_code::T_ATOM_ERROR:
    case error_code::F_ATOM_ERROR:
    case error_code::N_ATOM_ERROR:
    case error_code::INCORRECT_TYPE: return "expected value";
    case error_code::TRAILING_CONTENT: return "trailing characters";
    case error_code::DEPTH_ERROR: return "recursion limit exceeded";
    case error_code::CAPACITY: return "document too large";
    case error_code::MEMALLOC: return "out of memory";
    case error_code::TAPE_ERROR:
    case error_code::INCOMPLETE_ARRAY_OR_OBJECT: return "invalid JSON structure";
    default: return simdjson::error_message(code);
  }
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads "[n,n,...]" whose elements are all integers from 0 to 255 written plainly (no sign,
// fraction, exponent or leading zero). Anything else is left to the general reader.
std::optional<std::vector<std::uint8_t>> scan_byte_array(std::string_view raw) {
  std::vector<std::uint8_t> bytes;
  // Room for the most elements the text can hold ("n," each): address space only, until written.
  reserve_large(bytes, raw.size() / 2 + 1);
  const char* p = raw.data();
  const char* end = p + raw.size();
  if (p == end || *p++ != '[') return std::nullopt;
  // JSON.stringify writes arrays without white space. While elements are "n," with one to three
  // plain digits, four bytes at a time are read without a branch on the number's length (random
  // bytes would mispredict it on every element). Anything else, the last element included, goes
  // to the careful loop below from the element's start.
  while (end - p >= 4) {
    // The first character in the lowest byte, on any machine; compilers make it one load.
    const auto byte = [p](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i); };
    const std::uint32_t word = byte(0) | byte(1) | byte(2) | byte(3);
    // The first comma: the lowest zero byte of word ^ ",,,,".
    const std::uint32_t commas = word ^ 0x2C2C2C2Cu;
    const std::uint32_t zero_bytes = (commas - 0x01010101u) & ~commas & 0x80808080u;
    const int length = zero_bytes == 0 ? 0 : std::countr_zero(zero_bytes) / 8;
    if (length == 0) break;
    const std::uint32_t keep = (std::uint32_t{1} << (8 * length)) - 1;
    const std::uint32_t values = (word - 0x30303030u) & keep;
    // Each kept byte is a digit when its value and its value plus 6 both stay below 16.
    if ((values & 0xF0F0F0F0u) != 0 || ((values + 0x06060606u) & 0xF0F0F0F0u) != 0) break;
    if (length > 1 && (values & 0xFFu) == 0) break;  // a leading zero
    const std::uint32_t aligned = values << (8 * (3 - length));
    const std::uint32_t number = (aligned & 0xFFu) * 100 + ((aligned >> 8) & 0xFFu) * 10 + ((aligned >> 16) & 0xFFu);
    if (number > 255) break;
    bytes.push_back(static_cast<std::uint8_t>(number));
    p += length + 1;
  }
  while (true) {
    while (p < end && is_space(*p)) ++p;
    if (p == end || *p < '0' || *p > '9') return std::nullopt;
    unsigned number = static_cast<unsigned>(*p++ - '0');
    if (number != 0) {
      for (int digits = 1; p < end && *p >= '0' && *p <= '9'; ++digits) {
        if (digits == 3) return std::nullopt;
        number = number * 10 + static_cast<unsigned>(*p++ - '0');
      }
    }
    if (number > 255 || (p < end && (*p == '.' || *p == 'e' || *p == 'E' || (*p >= '0' && *p <= '9')))) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(number));
    while (p < end && is_space(*p)) ++p;
    if (p == end) return std::nullopt;
    if (*p == ',') {
      ++p;
      continue;
    }
    if (*p != ']') return std::nullopt;
    ++p;
    while (p < end && is_space(*p)) ++p;
    return p == end ? std::optional(std::move(bytes)) : std::nullopt;
  }
}

class Builder {
 public:
  // `fast_bytes` lets arrays that start with a digit be read by scan_byte_array; `depth` is the
  // nesting depth of the document's root.
  explicit Builder(bool fast_bytes = true, int depth = 0) : fast_bytes_(fast_bytes), base_depth_(depth) {}

  Value root(od::document& doc) {
    od::json_type type;
    check(doc.type().get(type));
    switch (type) {
      case od::json_type::array: {
        od::array array;
        check(doc.get_array().get(array));
        return build_array(array, base_depth_ + 1);
      }
      case od::json_type::object: {
        od::object object;
        check(doc.get_object().get(object));
        return build_object(object, base_depth_ + 1);
      }
      case od::json_type::number: {
        std::string_view token;
        check(doc.raw_json_token().get(token));
        od::number number;
        auto error = doc.get_number().get(number);
        return number_value(error, number, token);
      }
      case od::json_type::string: {
        std::string_view text;
        check(doc.get_string().get(text));
        return Value(text);
      }
      case od::json_type::boolean: {
        bool b;
        check(doc.get_bool().get(b));
        return Value(b);
      }
      case od::json_type::null: {
        bool null;
        check(doc.is_null().get(null));
        if (!null) throw Failure{simdjson::N_ATOM_ERROR};
        return Value();
      }
    }
    throw Failure{simdjson::TAPE_ERROR};
  }

 private:
  bool fast_bytes_;
  int base_depth_;

  static void check(simdjson::error_code code) {
    if (code) throw Failure{code};
  }

  // The number's own text: the token without the white space that follows it.
  static std::string_view number_text(std::string_view token) {
    return token.substr(0, token.find_first_of(" \t\r\n,]}"));
  }

  // Digits before the exponent. simdjson refuses integers of 19 digits or more beyond 64 bits
  // as number errors, and its get_number() of this version yields 0 for any floating point
  // number of 19 digits or more: both are read from their text instead.
  static std::size_t mantissa_digits(std::string_view text) {
    const auto mantissa = text.substr(0, text.find_first_of("eE"));
    return static_cast<std::size_t>(std::count_if(mantissa.begin(), mantissa.end(), [](char c) { return c >= '0' && c <= '9'; }));
  }

  // The number of a JSON number text, independent of the C locale; beyond the range of a
  // double it is infinite or zero, as in JavaScript.
  static double text_double(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
      const auto exponent = text.find_first_of("eE");
      const bool tiny = exponent != std::string_view::npos && text.find('-', exponent) != std::string_view::npos;
      value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
      if (text.starts_with('-')) value = -value;
    }
    return value;
  }

  static Value number_value(simdjson::error_code error, od::number number, std::string_view token) {
    const std::string_view text = number_text(token);
    if (error == simdjson::NUMBER_ERROR && mantissa_digits(text) >= 19 &&
        text.find_first_of(".eE") == std::string_view::npos) {
      // Integers beyond 64 bits are read as floating point numbers, as JavaScript does.
      return Value(text_double(text));
    }
    check(error);
    switch (number.get_number_type()) {
      case od::number_type::signed_integer: return Value(number.get_int64());
      case od::number_type::unsigned_integer: return Value(number.get_uint64());
      case od::number_type::floating_point_number: break;
    }
    return Value(mantissa_digits(text) >= 19 ? text_double(text) : number.get_double());
  }

  Value build_value(od::value value, int depth) {
    od::json_type type;
    check(value.type().get(type));
    switch (type) {
      case od::json_type::array: {
        if (fast_bytes_ && starts_with_digit(value.raw_json_token())) return build_numeric_array(value, depth + 1);
        od::array array;
        check(value.get_array().get(array));
        return build_array(array, depth + 1);
      }
      case od::json_type::object: {
        od::object object;
        check(value.get_object().get(object));
        return build_object(object, depth + 1);
      }
      case od::json_type::number: {
        std::string_view token = value.raw_json_token();
        od::number number;
        auto error = value.get_number().get(number);
        return number_value(error, number, token);
      }
      case od::json_type::string: {
        std::string_view text;
        check(value.get_string().get(text));
        return Value(text);
      }
      case od::json_type::boolean: {
        bool b;
        check(value.get_bool().get(b));
        return Value(b);
      }
      case od::json_type::null: {
        bool null;
        check(value.is_null().get(null));
        if (!null) throw Failure{simdjson::N_ATOM_ERROR};
        return Value();
      }
    }
    throw Failure{simdjson::TAPE_ERROR};
  }

  // The token of an array begins at its "["; the input goes on past it, padded.
  static bool starts_with_digit(std::string_view token) {
    const char* p = token.data() + 1;
    while (is_space(*p)) ++p;
    return *p >= '0' && *p <= '9';
  }

  // File contents arrive as long arrays of small integers: one tight scan over their text
  // reads them several times faster than element by element. An array that turns out to be
  // something else is read again by the general reader, without this shortcut below it, so no
  // text is read more than twice.
  Value build_numeric_array(od::value value, int depth) {
    if (depth > kMaxDepth) throw Failure{simdjson::DEPTH_ERROR};
    od::array array;
    check(value.get_array().get(array));
    std::string_view raw;
    check(array.raw_json().get(raw));
    if (auto bytes = scan_byte_array(raw)) return Value(Bytes{std::move(*bytes)});
    thread_local od::parser nested_parser;
    const ParserBuffersBound bound(nested_parser);
    simdjson::padded_string copy(raw);
    od::document doc;
    check(nested_parser.iterate(copy).get(doc));
    Value read = Builder(false, depth - 1).root(doc);
    // The reader stops early, without an error, at a malformed element ("[1,]", "[1 2]"); the
    // whole document's check for trailing text does not see into this copy, so it is made here.
    const char* rest = nullptr;
    if (!doc.current_location().get(rest)) throw Failure{simdjson::TAPE_ERROR};
    return read;
  }

  // Byte arrays stay packed while every element so far is an integer from 0 to 255; the first
  // other element turns what was read into ordinary nodes and reading goes on as usual.
  Value build_array(od::array& array, int depth) {
    if (depth > kMaxDepth) throw Failure{simdjson::DEPTH_ERROR};
    std::vector<std::uint8_t> bytes;
    // Counting walks only the structural index, and saves regrowing large byte arrays.
    std::size_t count = 0;
    if (!array.count_elements().get(count)) bytes.reserve(count);
    Array items;
    bool packed = true;
    for (auto element : array) {
      od::value value;
      check(element.get(value));
      if (packed) {
        od::json_type type;
        check(value.type().get(type));
        if (type == od::json_type::number) {
          const std::string_view token = value.raw_json_token();
          od::number number;
          auto error = value.get_number().get(number);
          if (!error && number.is_int64() && number.get_int64() >= 0 && number.get_int64() <= 255) {
            bytes.push_back(static_cast<std::uint8_t>(number.get_int64()));
            continue;
          }
          unpack(bytes, items);
          packed = false;
          items.push_back(number_value(error, number, token));
          continue;
        }
        unpack(bytes, items);
        packed = false;
      }
      items.push_back(build_value(value, depth));
    }
    if (packed && !bytes.empty()) return Value(Bytes{std::move(bytes)});
    return Value(std::move(items));
  }

  // Turns the bytes read so far into ordinary nodes once an element is not a byte.
  static void unpack(std::vector<std::uint8_t>& bytes, Array& items) {
    items.reserve(bytes.size() + 1);
    for (auto b : bytes) items.emplace_back(static_cast<std::uint64_t>(b));
    bytes = {};
  }

  Value build_object(od::object& object, int depth) {
    if (depth > kMaxDepth) throw Failure{simdjson::DEPTH_ERROR};
    Value out{Object{}};
    for (auto field : object) {
      std::string_view key;
      check(field.unescaped_key().get(key));
      od::value value;
      check(field.value().get(value));
      // A repeated key keeps its last value.
      out.set(key, build_value(value, depth));
    }
    return out;
  }
};

std::string with_location(std::string text, std::string_view input, const char* at) {
  if (at == nullptr || at < input.data() || at > input.data() + input.size()) return text;
  std::size_t line = 1, column = 1;
  for (const char* p = input.data(); p < at; ++p) {
    if (*p == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return text + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace

Result<Value, std::string> parse(std::string_view text) {
  // One parser per thread keeps its buffers between messages.
  thread_local od::parser parser;
  const ParserBuffersBound bound(parser);
  // The reader wants readable padding past the text: a copy with room for it.
  std::string padded;
  reserve_large(padded, text.size() + simdjson::SIMDJSON_PADDING);
  padded.append(text);
  padded.append(simdjson::SIMDJSON_PADDING, '\0');
  od::document doc;
  if (auto error = parser.iterate(padded.data(), text.size(), padded.size()).get(doc)) return describe(error);
  try {
    Value root = Builder().root(doc);
    // Past the end of the input there is no current location; anything else is trailing.
    const char* rest = nullptr;
    if (!doc.current_location().get(rest)) {
      return with_location("trailing characters", text, text.data() + (rest - padded.data()));
    }
    return root;
  } catch (const Failure& failure) {
    const char* at = nullptr;
    if (doc.current_location().get(at)) at = nullptr;
    // Pointers into the padded copy map back onto the caller's text by offset.
    const char* mapped = at ? text.data() + (at - padded.data()) : nullptr;
    return with_location(describe(failure.code), text, mapped);
  }
}

}  // namespace quillory::json
