#include "platform/gtk/replies_sent.hpp"

#include <gtest/gtest.h>

namespace quillory::gtk {
namespace {

TEST(RepliesSent, CountsPerDocumentAndKeepsOnlyTheLastFour) {
  RepliesSent sent;
  EXPECT_TRUE(sent.empty());
  sent.count("a");
  sent.count("a");
  sent.count("b");
  EXPECT_EQ(sent.json(), R"({"a":2,"b":1})");

  // A document replied to again moves to the back with its count.
  sent.count("a");
  EXPECT_EQ(sent.json(), R"({"b":1,"a":3})");

  // The document replied to longest ago makes way for a fifth.
  sent.count("c");
  sent.count("d");
  sent.count("e");
  EXPECT_EQ(sent.json(), R"({"a":3,"c":1,"d":1,"e":1})");
}

TEST(RepliesSent, KeysAreWrittenAsJsonStrings) {
  RepliesSent sent;
  sent.count("x\"y\\z");
  EXPECT_EQ(sent.json(), R"({"x\"y\\z":1})");
}

}  // namespace
}  // namespace quillory::gtk
