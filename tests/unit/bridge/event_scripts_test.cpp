/*
 * Checks the exact text of listener registration and event emission scripts. Also checks that the
 * per-start property names they use are distinct version-4 UUIDs.
 */
#include <gtest/gtest.h>

#include "bridge/event_scripts.hpp"

namespace quillory::events {
namespace {

TEST(EventScripts, RegistrationAndEmissionHaveTheirExactText) {
  // The listener table hangs off window under a per-start name. It is created with defineProperty
  // only when absent, and each event's array is created on first use.
  const std::string& table = page_names().listeners;
  const std::string expected = "if (window['" + table + "'] === void 0) {\n"
                               "      Object.defineProperty(window, '" + table + "', { value: Object.create(null) });\n"
                               "    }\n"
                               "    if (window['" + table + "']['ev'] === void 0) {\n"
                               "      Object.defineProperty(window['" + table + "'], 'ev', { value: [] });\n"
                               "    }\n"
                               "    window['" + table + "']['ev'].push({\n"
                               "      id: 7,\n"
                               "      windowLabel: 'main',\n"
                               "      handler: window['_9']\n"
                               "    });\n"
                               "  ";
  // Every argument is script text inserted as given. The event name arrives already quoted, the id
  // as digits and the handler as an expression.
  EXPECT_EQ(listener_registration_script("'ev'", "7", std::string("main"), "window['_9']"), expected);
  // A missing source label is written as null rather than a quoted string.
  EXPECT_NE(listener_registration_script("'ev'", "7", std::nullopt, "h").find("      windowLabel: null,\n"),
            std::string::npos);

  // The event name and label go in as JSON strings, but the payload is inserted raw, so it must
  // already be JSON text.
  EXPECT_EQ(emission_script("a", std::nullopt, R"({"k":[1]})"),
            "window['" + page_names().delivery + "']({event: \"a\", windowLabel: null, payload: {\"k\":[1]}})");
  EXPECT_EQ(emission_script("a", std::string("w"), "null"),
            "window['" + page_names().delivery + "']({event: \"a\", windowLabel: \"w\", payload: null})");
}

// Each name is checked for 36 characters, version digit '4' at index 14, variant digit 8, 9, a or
// b at index 19, and hyphens at 8, 13, 18 and 23.
TEST(EventScripts, PerStartNamesAreDistinctVersion4Uuids) {
  const auto& names = page_names();
  EXPECT_NE(names.listeners, names.delivery);
  for (const auto& name : {names.listeners, names.delivery, random_uuid_v4()}) {
    ASSERT_EQ(name.size(), 36u) << name;
    EXPECT_EQ(name[14], '4') << name;
    EXPECT_NE(std::string("89ab").find(name[19]), std::string::npos) << name;
    for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(name[i], '-') << name;
  }
}

}  // namespace
}  // namespace quillory::events
