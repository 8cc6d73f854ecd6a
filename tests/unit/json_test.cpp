/*
 * Tests the JSON parser, writer and typed readers. `parse` builds a Value and packs an array into
 * the Bytes kind when every element is an integer from 0 to 255. Arrays inside an object are first
 * read by a scan of their own. `to_text` writes compact text back. The readers (`Fields`,
 * `read_as`, `read_tag`, run through `read_or_error`) turn Values into typed data and describe
 * mismatches in a fixed wording. The tests cover round trips, kinds, exact output, and refusal of
 * malformed or too-deep input.
 */
#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "json/read.hpp"
#include "json/write.hpp"

namespace quillory::json {
namespace {

TEST(JsonParse, RoundTripsCompactText) {
  for (std::string_view text : {
           R"({"a":[1,-2,3.5,true,false,null],"b":{"c":"d"},"e":[]})",
           R"("caf\u00e9 \" \\ \n")",
           R"([300,1,2])",  // not a byte array: one element is out of range
           R"([1,2,-3])",
           R"(18446744073709551615)",
       }) {
    auto parsed = parse(text);
    ASSERT_TRUE(parsed) << text << ": " << parsed.error();
    // Values, not texts, are compared: writing and parsing again must give back an equal Value.
    auto again = parse(to_text(parsed.value()));
    ASSERT_TRUE(again);
    EXPECT_EQ(parsed.value(), again.value()) << text;
  }
}

TEST(JsonParse, PacksByteArraysAndUnpacksMixedOnes) {
  auto bytes = parse("[0,1,255]");
  ASSERT_TRUE(bytes);
  // All elements are in range, so the array is packed, and it is written back unchanged.
  ASSERT_EQ(bytes->kind(), Value::Kind::Bytes);
  EXPECT_EQ(bytes->as_bytes().data, (std::vector<std::uint8_t>{0, 1, 255}));
  EXPECT_EQ(to_text(*bytes), "[0,1,255]");

  auto mixed = parse(R"([0,1,256,"x",2])");
  ASSERT_TRUE(mixed);
  ASSERT_EQ(mixed->kind(), Value::Kind::Array);
  // 256 and the string force an ordinary array; the leading in-range numbers are written back
  // unchanged.
  EXPECT_EQ(to_text(*mixed), R"([0,1,256,"x",2])");
}

TEST(JsonParse, PacksLongByteArraysOfEveryValue) {
  // Every value, in runs whose lengths of one, two and three digits follow each other in
  // every order, as file contents arrive.
  std::vector<std::uint8_t> bytes;
  for (int round = 0; round < 7; ++round) {
    for (int value = 0; value < 256; ++value) {
      // 37 is odd, so value × 37 + round × 11, modulo 256, hits every byte once per round; for
      // example round 1, value 1 gives 48. Seven rounds make 1,792 bytes.
      bytes.push_back(static_cast<std::uint8_t>((value * 37 + round * 11) & 255));
    }
  }
  std::string text = R"({"contents":)";
  // Writes the bytes as the text of a JSON number array.
  append_bytes(text, bytes);
  text += "}";
  auto parsed = parse(text);
  ASSERT_TRUE(parsed) << parsed.error();
  const Value* contents = parsed->find("contents");
  ASSERT_NE(contents, nullptr);
  ASSERT_EQ(contents->kind(), Value::Kind::Bytes);
  EXPECT_EQ(contents->as_bytes().data, bytes);
}

TEST(JsonParse, ReadsNumericArraysWhateverTheyHold) {
  // The text as member "a" of an object, or as it is.
  const auto in_object = [](std::string_view text, bool nested) {
    return nested ? "{\"a\":" + std::string(text) + "}" : std::string(text);
  };
  struct Case {
    std::string_view text;
    Value::Kind kind;
    std::string_view compact;
  };
  for (const auto& c : std::vector<Case>{
           {" [ 1 , 2 ,3 ] ", Value::Kind::Bytes, "[1,2,3]"},
           {"[0,255]", Value::Kind::Bytes, "[0,255]"},
           {"[1,2.5]", Value::Kind::Array, "[1,2.5]"},
           {"[255,256]", Value::Kind::Array, "[255,256]"},
           {"[1e2,3]", Value::Kind::Array, "[100.0,3]"},
           {"[0,[1,2],\"x\"]", Value::Kind::Array, "[0,[1,2],\"x\"]"},
           {"{\"a\":[7,8],\"b\":[9]}", Value::Kind::Object, "{\"a\":[7,8],\"b\":[9]}"},
           // Elements that are not plain bytes after a run of plain ones.
           {"[1,22,255,0,7,100,256,3]", Value::Kind::Array, "[1,22,255,0,7,100,256,3]"},
           {"[1,22,255,-1,5]", Value::Kind::Array, "[1,22,255,-1,5]"},
           {"[10,200,3.5,1]", Value::Kind::Array, "[10,200,3.5,1]"},
           {"[1,2,1000,3]", Value::Kind::Array, "[1,2,1000,3]"},
           {"[1,2,\"ab\",3]", Value::Kind::Array, "[1,2,\"ab\",3]"},
           {"[5,6,7 ,8,9, 10]", Value::Kind::Bytes, "[5,6,7,8,9,10]"},
       }) {
    // On its own, and inside an object as in a request, where arrays of digits are read by a
    // scan of their own first.
    for (const bool nested : {false, true}) {
      const std::string text = in_object(c.text, nested);
      auto parsed = parse(text);
      ASSERT_TRUE(parsed) << text << ": " << parsed.error();
      EXPECT_EQ((nested ? *parsed->find("a") : *parsed).kind(), c.kind) << text;
      EXPECT_EQ(to_text(*parsed), in_object(c.compact, nested)) << text;
    }
  }
  // A leading zero (also "07" after a run of bytes), a trailing or doubled comma, a missing comma,
  // a bad literal and an unclosed array are refused, both on their own and inside an object.
  for (std::string_view bad : {"[01]", "[1,tru]", "[1,]", "[1 2]", "[1,2", "[1,22,255,07,1]", "[1,22,,3]"}) {
    EXPECT_FALSE(parse(bad)) << bad;
    EXPECT_FALSE(parse(in_object(bad, true))) << bad;
  }
  std::string deep;
  // 200 levels of nesting are refused.
  for (int i = 0; i < 200; ++i) deep += "[1,";
  deep += "1" + std::string(200, ']');
  EXPECT_FALSE(parse(deep));
}

TEST(JsonParse, ReadsNumbersOfManyDigits) {
  // Past 18 digits the numbers are read from their text; integers beyond 64 bits become
  // floating point numbers, as in JavaScript.
  struct Case {
    std::string_view text;
    double value;
  };
  for (const auto& c : std::vector<Case>{
           {"123456789012345678.5", 123456789012345678.5},
           {"1.2345678901234567890", 1.2345678901234567890},
           {"-0.00000000000000000000012345", -0.00000000000000000000012345},
           {"1012345623456763478016.0", 1012345623456763478016.0},
           {"12345678901234567.5", 12345678901234567.5},
           {"[1012345623456763456238]", 1012345623456763456238.0},
           {"[-1012345623456763456238,1]", -1012345623456763456238.0},
       }) {
    // Each number also goes inside an array, to take the array path of the reader.
    for (const std::string& text : {std::string(c.text), "[" + std::string(c.text) + "]"}) {
      auto parsed = parse(text);
      ASSERT_TRUE(parsed) << text << ": " << parsed.error();
      const Value* number = &parsed.value();
      while (number->is_array()) number = &number->as_array().at(0);
      ASSERT_EQ(number->kind(), Value::Kind::Double) << text;
      EXPECT_EQ(number->as_double(), c.value) << text;
      // Writing and reading again gives an equal Value, so no digits are lost.
      EXPECT_EQ(parse(to_text(*parsed)).value(), *parsed) << text;
    }
  }
}

TEST(JsonParse, RefusesMalformedInput) {
  const std::string deep(200, '[');
  for (std::string_view text : std::vector<std::string_view>{"", "{", "[1,]", "{\"a\":1}x", "nul", "{'a':1}", "\"\\ud800\"", "01",
                                "\"\xff\"", "[1 2]", std::string_view(deep)}) {
    auto parsed = parse(text);
    EXPECT_FALSE(parsed) << "accepted: " << text;
    if (!parsed) {
      EXPECT_FALSE(parsed.error().empty());
    }
  }
  // 129 levels already exceed the limit, and the error names it.
  EXPECT_EQ(parse(std::string(129, '[') + std::string(129, ']')).error().substr(0, 24), "recursion limit exceeded");
}

TEST(JsonWrite, EscapesLikeJson) {
  // Quotes, backslashes, newlines and control characters are escaped; `/` and non-ASCII text are
  // left as they are.
  EXPECT_EQ(quote("a\"b\\c\n\x01/é"), R"("a\"b\\c\n\u0001/é")");
  std::string out;
  // A double is always written with a fraction part, and infinity, which JSON cannot hold, is
  // written as null.
  append_number(out, 1.0);
  out += ",";
  append_number(out, 0.1);
  out += ",";
  append_number(out, std::numeric_limits<double>::infinity());
  EXPECT_EQ(out, "1.0,0.1,null");
}

struct ReadCase {
  std::string json;
  std::function<void(const Value&)> read;
  std::string description;
};

TEST(JsonRead, DescribesEveryMismatch) {
  // 2147483648 is 2^31, one past the largest i32. `read_tag` lists three or more variants as "one
  // of" and exactly two as "`a` or `b`".
  const std::vector<ReadCase> cases = {
      {R"({})", [](const Value& v) { Fields(v, "struct A").get<std::string>("path"); }, "missing field `path`"},
      {R"({"path":3})", [](const Value& v) { Fields(v, "struct A").get<std::string>("path"); },
       "invalid type: integer `3`, expected a string"},
      {R"("3")", [](const Value& v) { read_as<std::int32_t>(v); }, R"(invalid type: string "3", expected i32)"},
      {R"(-1)", [](const Value& v) { read_as<std::uint64_t>(v); }, "invalid value: integer `-1`, expected u64"},
      {R"(1.5)", [](const Value& v) { read_as<std::uint64_t>(v); }, "invalid type: floating point `1.5`, expected u64"},
      {R"(2147483648)", [](const Value& v) { read_as<std::int32_t>(v); },
       "invalid value: integer `2147483648`, expected i32"},
      {R"([1,256])", [](const Value& v) { read_as<std::vector<std::uint8_t>>(v); },
       "invalid value: integer `256`, expected u8"},
      {R"([])", [](const Value& v) { Fields(v, "struct A"); }, "invalid type: sequence, expected struct A"},
      {R"({"cmd":"nope"})",
       [](const Value& v) {
         static constexpr std::string_view names[] = {"a", "b", "c"};
         read_tag(v, "cmd", names, "enum");
       },
       "unknown variant `nope`, expected one of `a`, `b`, `c`"},
      {R"({"cmd":"nope"})",
       [](const Value& v) {
         static constexpr std::string_view names[] = {"a", "b"};
         read_tag(v, "cmd", names, "enum");
       },
       "unknown variant `nope`, expected `a` or `b`"},
      {R"(null)", [](const Value& v) { read_as<bool>(v); }, "invalid type: null, expected a boolean"},
  };
  for (const auto& c : cases) {
    auto value = parse(c.json);
    ASSERT_TRUE(value) << c.json;
    // `read_or_error` runs the reader and turns a thrown read error into an error result; the
    // lambda returns 0 only to give the result a value type.
    auto result = read_or_error([&] {
      c.read(value.value());
      return 0;
    });
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().description, c.description);
  }
}

TEST(JsonRead, OptionalFieldsTreatNullAsAbsent) {
  auto value = parse(R"({"a":null,"b":5})");
  Fields fields(*value, "struct A");
  // An explicit null and a missing field both read as no value.
  EXPECT_EQ(fields.get<std::optional<int>>("a"), std::nullopt);
  EXPECT_EQ(fields.get<std::optional<int>>("missing"), std::nullopt);
  EXPECT_EQ(fields.get<std::optional<int>>("b"), 5);
}

TEST(JsonRead, BytesComeOutOfPackedAndPlainArrays) {
  EXPECT_EQ(read_as<std::vector<std::uint8_t>>(*parse("[7,8]")), (std::vector<std::uint8_t>{7, 8}));
  EXPECT_TRUE(read_as<std::vector<std::uint8_t>>(*parse("[]")).empty());
  // A packed byte array also reads into a vector of int.
  EXPECT_EQ(read_as<std::vector<int>>(*parse("[7,8]")), (std::vector<int>{7, 8}));
}

}  // namespace
}  // namespace quillory::json
