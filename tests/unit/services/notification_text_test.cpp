/*
 * Checks the text built for desktop notifications: the exact toast document, its template choice
 * by version and image, the XML escaping of toast text, the markup escaping of notification bodies
 * and the filter that keeps only theme icon names. The toast tests feed a title, body and template
 * to toast_document and compare either the whole result or one line of it. The table tests run
 * each input through a single function and compare the whole output, streaming the input so a
 * failing row names itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/notification/desktop_notification.hpp"
#include "services/notification/toast_document.hpp"

namespace quillory::testing {
namespace {

// One row of a table test: the text given to the function and the exact text it must return.
struct TextCase {
  std::string in, out;
};

// The whole document is compared, whitespace included, so any change of indentation or line breaks
// fails here; the element with id 2 is present and empty between the title and the body.
TEST(ToastDocument, NineLinesWithTheTitleAndBody) {
  const std::string expected =
      "<toast duration=\"short\" >\n"
      "                    <visual>\n"
      "                        <binding template=\"ToastGeneric\">\n"
      "                        \n"
      "                        <text id=\"1\">Hi</text><text id=\"2\"></text><text "
      "id=\"3\">there</text>\n"
      "                        </binding>\n"
      "                    </visual>\n"
      "                    <audio silent=\"true\" />\n"
      "                </toast>";
  EXPECT_EQ(toast_document({.title = "Hi", .body = "there", .binding_template = "ToastGeneric"}),
            expected);
}

// The template here comes from toast_template rather than a literal. An empty body still yields
// its element with id 3, and the title's quotes become entities.
TEST(ToastDocument, EscapesTitleAndBodyAndKeepsAnEmptyBodyElement) {
  const auto document = toast_document(
      {.title = "a<b & \"c\"", .body = "", .binding_template = toast_template(10, false)});
  EXPECT_NE(document.find("<text id=\"1\">a&lt;b &amp; &quot;c&quot;</text><text id=\"2\"></text>"
                          "<text id=\"3\"></text>\n"),
            std::string::npos)
      << document;
}

// Version 7 and above gives the generic template whatever the image flag; at version 6 the image
// flag picks between the two older templates.
TEST(ToastDocument, TemplateByVersionAndImage) {
  EXPECT_EQ(toast_template(10, false), "ToastGeneric");
  EXPECT_EQ(toast_template(7, true), "ToastGeneric");
  EXPECT_EQ(toast_template(6, true), "ToastImageAndText04");
  EXPECT_EQ(toast_template(6, false), "ToastText04");
}

// Toast text escapes all five XML markup characters and turns carriage return and line feed into
// numeric references, while tab and non-ASCII text pass through. Existing entity text is escaped
// again, so "&amp;" becomes "&amp;amp;".
TEST(ToastDocument, EscapingTable) {
  const std::vector<TextCase> cases = {
      {"plain", "plain"},
      {"&<>\"'", "&amp;&lt;&gt;&quot;&apos;"},
      {"a\nb\r\nc", "a&#xA;b&#xD;&#xA;c"},
      {"tab\tstays", "tab\tstays"},
      {"été ☃", "été ☃"},
      {"&amp;", "&amp;amp;"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_toast_text(c.in), c.out) << c.in;
}

// Only "&", "<" and ">" are escaped in a body; quotes, apostrophes and newlines stay as they are.
TEST(DesktopNotification, BodyEscapesOnlyTheMarkupCharacters) {
  const std::vector<TextCase> cases = {
      {"", ""},
      {"there", "there"},
      {"a<b & \"c\"", "a&lt;b &amp; \"c\""},
      {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
      {"it's\nfine", "it's\nfine"},
      {"&amp;", "&amp;amp;"},
      {"ünïcödé", "ünïcödé"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_notification_body(c.in), c.out) << c.in;
}

// Only bare theme names survive; an absolute path, a file or web URL, a relative path, a leading
// dot or a space all give an empty string, while dashes, underscores and an inner dot are kept.
TEST(DesktopNotification, IconKeptOnlyAsThemeName) {
  const std::vector<TextCase> cases = {
      {"dialog-information", "dialog-information"},
      {"mail_new.symbolic", "mail_new.symbolic"},
      {"", ""},
      {"/usr/share/icons/x.png", ""},
      {"file:///home/u/secret.png", ""},
      {"https://example.com/icon.png", ""},
      {"../x", ""},
      {".hidden", ""},
      {"with space", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(notification_icon_name(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quillory::testing
