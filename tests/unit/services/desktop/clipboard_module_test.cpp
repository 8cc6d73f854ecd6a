// The "Clipboard" module through the dispatcher.
#include <gtest/gtest.h>

#include "bridge/answer.hpp"
#include "json/write.hpp"
#include "unit/support/dispatch_fixture.hpp"

namespace quillory::testing {
namespace {

// Both helpers build the whole script the page receives. rejected quotes its text as a JSON string
// under code 2, while resolved embeds already-encoded JSON under code 1.
std::string rejected(std::string_view text) { return answer_script(2, json::quote(text)); }
std::string resolved(std::string_view json_text) { return answer_script(1, json_text); }

class ClipboardModule : public DispatchFixture {
 protected:
  // Addresses a message to the Clipboard module and returns the dispatcher's answer script for it.
  std::string call(std::string_view message) { return send(module_call("Clipboard", message)); }
};

TEST_F(ClipboardModule, TextRoundTrips) {
  // The empty string and text with a newline, quotes and non-ASCII characters must survive both
  // the JSON quoting and the fake clipboard unchanged.
  for (const std::string text : {"ada@example.org", "", "Zeilen\nund \"Zeichen\" \u00e9\u6f22"}) {
    EXPECT_EQ(call(R"({"cmd":"writeText","data":)" + json::quote(text) + "}"), resolved("null"));
    EXPECT_EQ(clipboard.text, text);
    EXPECT_EQ(call(R"({"cmd":"readText","data":null})"), resolved(json::quote(text)));
  }
}

TEST_F(ClipboardModule, NoTextReadsAsNull) {
  struct Case {
    std::string name;
    std::optional<std::string> held;
  };
  const std::vector<Case> cases = {
      {"an image or nothing", std::nullopt},
      {"text in a broken encoding", std::string("bad \xff")},
  };
  for (const auto& c : cases) {
    // Text that is not valid UTF-8 reads as null, the same answer as a clipboard holding no text
    // at all.
    clipboard.text = c.held;
    EXPECT_EQ(call(R"({"cmd":"readText"})"), resolved("null")) << c.name;
  }
}

TEST_F(ClipboardModule, MalformedCallsAreRefusedByTheReader) {
  EXPECT_EQ(call(R"({"cmd":"writeText"})"), rejected("missing field `data`"));
  EXPECT_EQ(call(R"({"cmd":"writeText","data":1})"), rejected("invalid type: integer `1`, expected a string"));
  EXPECT_EQ(call(R"({"cmd":"clear"})"), rejected("unknown variant `clear`, expected `writeText` or `readText`"));
  // None of the refused calls reaches the clipboard, so it is still empty.
  EXPECT_EQ(clipboard.text, std::nullopt);
}

}  // namespace
}  // namespace quillory::testing
