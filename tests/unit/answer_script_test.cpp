/*
 * Tests answer_script, which builds the script that calls the page function named after the
 * numeric id with a JSON argument, and json_parse_form, which wraps JSON in a JSON.parse call.
 * Plain JSON is inlined as is. An object or array longer than 10240 bytes is wrapped in
 * JSON.parse('...') instead, and so is any object or array when the frame flag is set. argument_of
 * cuts the passed argument out of the script so each test compares only that part.
 */
#include <gtest/gtest.h>

#include "bridge/answer.hpp"

namespace quillory {
namespace {

TEST(AnswerScript, IsTheSixLineCallbackScript) {
  EXPECT_EQ(answer_script(3735928559u, "\"Quillory\""),
            "\n"
            "    if (window[\"_3735928559\"]) {\n"
            "      window[\"_3735928559\"](\"Quillory\")\n"
            "    } else {\n"
            "      console.warn(\"[BRIDGE] Couldn't find callback id 3735928559 in window. This happens when the "
            "app is reloaded while the host is running an asynchronous operation.\")\n"
            "    }");
}

// The argument between "(" on line 3 and the final ")" of that line.
std::string argument_of(const std::string& script) {
  // The first "(" after the third line's start is the call's own parenthesis. The close is
  // searched as ")\n    } else", so parentheses inside the argument never end it.
  const auto line = script.find("      window[");
  const auto open = script.find('(', line);
  const auto close = script.find(")\n    } else", open);
  return script.substr(open + 1, close - open - 1);
}

TEST(AnswerScript, LargeObjectsAndArraysGoThroughJsonParse) {
  const std::string exactly(10240 - 2, 'a');
  const std::string array_10240 = "[\"" + std::string(10240 - 4, 'a') + "\"]";
  ASSERT_EQ(array_10240.size(), 10240u);
  EXPECT_EQ(argument_of(answer_script(1, array_10240)), array_10240);

  // 10241 bytes with backslashes and single quotes: each gains one more backslash.
  std::string body = "it's \\\"quoted\\\"";
  std::string array_10241 = "[\"" + body + std::string(10241 - 4 - body.size(), 'b') + "\"]";
  ASSERT_EQ(array_10241.size(), 10241u);
  EXPECT_EQ(argument_of(answer_script(1, array_10241)),
            R"(JSON.parse('["it\'s \\"quoted\\")" + std::string(10241 - 4 - body.size(), 'b') + "\"]')");

  // At 20006 bytes the object is well past the limit.
  const std::string object = "{\"k\":\"" + std::string(20000, 'c') + "\"}";
  EXPECT_TRUE(argument_of(answer_script(1, object)).starts_with("JSON.parse('{"));
}

TEST(AnswerScript, ForAFrameEveryObjectGoesThroughJsonParse) {
  // With the frame flag even a short object or array is wrapped, and a single quote inside it is
  // still escaped. Strings and null stay plain.
  EXPECT_EQ(argument_of(answer_script(1, R"({"a":'b'})", true)), R"(JSON.parse('{"a":\'b\'}'))");
  EXPECT_EQ(argument_of(answer_script(1, "[]", true)), "JSON.parse('[]')");
  EXPECT_EQ(argument_of(answer_script(1, "\"text\"", true)), "\"text\"");
  EXPECT_EQ(argument_of(answer_script(1, "null", true)), "null");
  // Without the flag the same short array is inlined.
  EXPECT_EQ(argument_of(answer_script(1, "[]")), "[]");
}

TEST(AnswerScript, ScalarsStayPlainAtAnySize) {
  // A string of 20000 bytes is still inlined, because only objects and arrays are ever wrapped.
  const std::string long_string = "\"" + std::string(19998, 'x') + "\"";
  ASSERT_EQ(long_string.size(), 20000u);
  for (const std::string& value : {long_string, std::string("null"), std::string("12.5"), std::string("true")}) {
    EXPECT_EQ(argument_of(answer_script(7, value)), value);
  }
}

TEST(AnswerScript, JsonParseFormEscapesOnlyBackslashAndQuote) {
  // A JSON-escaped backslash c\\d becomes c\\\\d, so that JSON.parse receives the original escape
  // once the single-quoted literal is read.
  EXPECT_EQ(json_parse_form(R"(["a'b","c\\d","e\"f"])"), R"(JSON.parse('["a\'b","c\\\\d","e\\"f"]'))");
}

}  // namespace
}  // namespace quillory
