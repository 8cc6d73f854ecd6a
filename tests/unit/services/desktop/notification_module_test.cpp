// The "Notification" module through the dispatcher.
#include <gtest/gtest.h>

#include <set>

#include "bridge/answer.hpp"
#include "json/write.hpp"
#include "unit/support/dispatch_fixture.hpp"

namespace quillory::testing {
namespace {

std::string rejected(std::string_view text) { return answer_script(2, json::quote(text)); }
std::string resolved(std::string_view json_text) { return answer_script(1, json_text); }

class NotificationModule : public DispatchFixture {
 protected:
  // Sends a Notification call and returns its answer. The tests call notifier.wait_for before
  // reading shown(), because the answer alone does not show that the notifier has recorded the
  // entry.
  std::string notification(std::string_view message) { return send(module_call("Notification", message)); }
};

TEST_F(NotificationModule, HandsTheNotificationOverAndAnswersNull) {
  struct Case {
    std::string options;
    platform::Notification shown;
  };
  // Only title, body and icon reach the shown notification. A null body becomes empty, tag and
  // data are dropped, and markup characters pass through as they are.
  const std::vector<Case> cases = {
      {R"({"title":"Hi","body":"there"})", {"Hi", "there", ""}},
      {R"({"title":"No body","body":null,"tag":"t","data":{"x":1}})", {"No body", "", ""}},
      {R"({"title":"a<b & \"c\"","body":"x < y","icon":"dialog-information"})",
       {"a<b & \"c\"", "x < y", "dialog-information"}},
      // Only icon-theme names reach the desktop: a page may not point it at files or addresses.
      {R"({"title":"i","icon":"/etc/passwd"})", {"i", "", ""}},
      {R"({"title":"i","icon":"https://example.test/x.png"})", {"i", "", ""}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(notification(R"({"cmd":"notification","options":)" + cases[i].options + "}"), resolved("null"));
    // Each case adds one entry, so waiting for i + 1 entries covers this case before its index is
    // read.
    ASSERT_TRUE(notifier.wait_for(i + 1));
    EXPECT_EQ(notifier.shown()[i], cases[i].shown) << cases[i].options;
  }
}

TEST_F(NotificationModule, PermissionIsAlwaysGranted) {
  for (int i = 0; i < 2; ++i) {
    // Both permission calls answer as granted on every round and show nothing.
    EXPECT_EQ(notification(R"({"cmd":"requestNotificationPermission"})"), resolved("\"granted\""));
    EXPECT_EQ(notification(R"({"cmd":"isNotificationPermissionGranted"})"), resolved("true"));
  }
  EXPECT_TRUE(notifier.shown().empty());
}

TEST_F(NotificationModule, MalformedCallsAreRefusedByTheReader) {
  struct Case {
    std::string message, error;
  };
  const std::vector<Case> cases = {
      {R"({"cmd":"notification"})", "missing field `options`"},
      {R"({"cmd":"notification","options":{"body":"b"}})", "missing field `title`"},
      {R"({"cmd":"notification","options":{"title":5}})", "invalid type: integer `5`, expected a string"},
      {R"({"cmd":"show"})",
       "unknown variant `show`, expected one of `notification`, `requestNotificationPermission`, "
       "`isNotificationPermissionGranted`"},
  };
  for (const auto& c : cases) EXPECT_EQ(notification(c.message), rejected(c.error)) << c.message;
  // The refused calls showed nothing.
  EXPECT_TRUE(notifier.shown().empty());
}

TEST_F(NotificationModule, BurstIsAnsweredWholeAndNothingIsLost) {
  constexpr std::size_t kBurst = 100;
  // A hundred requests go in without waiting for answers. The loop runs until all hundred scripts
  // exist and each is null, and a hundred distinct titles show that every notification reached the
  // notifier.
  for (std::size_t i = 0; i < kBurst; ++i) {
    dispatcher().handle_request(window, module_call("Notification", R"({"cmd":"notification","options":{"title":"n)" +
                                                                        std::to_string(i) + R"("}})"));
  }
  ASSERT_TRUE(loop.run_until([&] { return native->scripts.size() == kBurst; }));
  for (const auto& script : native->scripts) EXPECT_EQ(script, resolved("null"));
  ASSERT_TRUE(notifier.wait_for(kBurst));
  std::set<std::string> titles;
  for (const auto& shown : notifier.shown()) titles.insert(shown.title);
  EXPECT_EQ(titles.size(), kBurst);
}

}  // namespace
}  // namespace quillory::testing
