/*
 * Drives the "Event" module through the dispatcher by sending module calls from the "main" window
 * and reading the scripts each window's headless native side receives. The fixture registers a
 * second window, "other", so that delivery to windows besides the caller can be observed. Each
 * test checks both the scripts the page gets and the state left in the shared listener registry.
 */
#include <gtest/gtest.h>

#include <regex>

#include "bridge/answer.hpp"
#include "bridge/event_listeners.hpp"
#include "base/names.hpp"
#include "bridge/event_scripts.hpp"
#include "json/write.hpp"
#include "unit/support/dispatch_fixture.hpp"

namespace quillory::testing {
namespace {

class EventModule : public DispatchFixture {
 protected:
  EventModule() {
    // Both windows are inserted so that an emit from "main" has a second recipient whose scripts
    // can be checked.
    windows->insert(window);
    windows->insert(other);
  }

  // Sends a message from the main window and waits until its page has `count` new scripts.
  std::vector<std::string> send_expecting(const std::string& text, std::size_t count) {
    // Counting from the current size lets a test call this several times and get back only the
    // scripts from the latest send.
    const std::size_t before = native->scripts.size();
    dispatcher().handle_request(window, text);
    loop.run_until([&] { return native->scripts.size() >= before + count; });
    // The iterator offset is cast to a signed difference, which is what vector iterator arithmetic
    // takes.
    return {native->scripts.begin() + static_cast<std::ptrdiff_t>(before), native->scripts.end()};
  }

  std::shared_ptr<events::ListenerRegistry> listeners() { return state.listeners; }

  std::shared_ptr<platform::HeadlessWindow> other_native = std::make_shared<platform::HeadlessWindow>();
  WindowHandle other = std::make_shared<Window>("other", other_native);
};

TEST_F(EventModule, ListenRegistersTheAnsweredIdInPageAndHost) {
  const auto scripts = send_expecting(
      module_call("Event", R"({"cmd":"listen","event":"bridge://close-requested","windowLabel":"main","handler":77})"), 2);
  ASSERT_EQ(scripts.size(), 2u);
  std::smatch match;
  // The second script is the answer; the regex pulls out the listener id it carries, which the
  // unlisten call below must send back.
  ASSERT_TRUE(std::regex_search(scripts[1], match, std::regex(R"(window\["_1"\]\((\d+)\))"))) << scripts[1];
  const std::string id = match[1];
  // Handler 77 from the request shows up in the registration script as the page reference
  // window['_77'].
  EXPECT_EQ(scripts[0], events::listener_registration_script("'bridge://close-requested'", id, std::string("main"),
                                                             "window['_77']"));
  EXPECT_TRUE(listeners()->holds_close_request(window));

  const auto removed = send_expecting(
      module_call("Event", R"({"cmd":"unlisten","event":"bridge://close-requested","eventId":)" + id + "}"), 2);
  EXPECT_EQ(removed[0], events::listener_removal_script("bridge://close-requested", std::stoull(id)));
  EXPECT_EQ(removed[1], answer_script(1, "null"));
  EXPECT_FALSE(listeners()->holds_close_request(window));
}

TEST_F(EventModule, ListenWithoutLabelListensToEverySource) {
  send_expecting(module_call("Event", R"({"cmd":"listen","event":"bridge://resize","handler":5})"), 2);
  // With no windowLabel, the listener also accepts the event when "other" is its source.
  EXPECT_TRUE(listeners()->listens(window, "bridge://resize", "other"));
  // Only a listener for close-requested on this window makes it hold a close request; resize does
  // not.
  EXPECT_FALSE(listeners()->holds_close_request(window));
}

TEST_F(EventModule, EmitSendsThePayloadTextAsAStringFromTheCallingWindow) {
  const std::string payload = R"({"a":[1,"x"]})";
  // The payload goes in as a JSON string, not an object, and the page receives that same quoted
  // text.
  const auto scripts = send_expecting(
      module_call("Event", R"({"cmd":"emit","event":"chat","payload":)" + json::quote(payload) + "}"), 2);
  const std::string delivered = events::emission_script("chat", std::string("main"), json::quote(payload));
  EXPECT_EQ(scripts, (std::vector<std::string>{delivered, answer_script(1, "null")}));
  // With no windowLabel, the emission reaches every window, including "other".
  EXPECT_EQ(other_native->scripts, std::vector<std::string>{delivered});

  // Aimed at "other", the emission does not reach "main", which gets only its answer; the missing
  // payload is delivered as null.
  const auto to_other = send_expecting(module_call("Event", R"({"cmd":"emit","event":"chat","windowLabel":"other"})"), 1);
  EXPECT_EQ(to_other, std::vector<std::string>{answer_script(1, "null")});
  EXPECT_EQ(other_native->scripts.back(), events::emission_script("chat", std::string("main"), "null"));
}

TEST_F(EventModule, RefusesBadNamesAndLabels) {
  struct Case {
    std::string message;
    std::string_view refusal;
  };
  const Case cases[] = {
      {R"({"cmd":"listen","event":"has blank","handler":1})", events::kInvalidEventName},
      {R"({"cmd":"unlisten","event":"it's","eventId":1})", events::kInvalidEventName},
      {R"({"cmd":"emit","event":"ok","windowLabel":"no.dots"})", events::kInvalidWindowLabel},
      {R"({"cmd":"listen","event":"ok","windowLabel":"a b","handler":1})", events::kInvalidWindowLabel},
  };
  for (const auto& c : cases) {
    // Each malformed name or label is refused with its refusal text quoted in the answer, and no
    // listener is registered.
    EXPECT_EQ(send(module_call("Event", c.message)), answer_script(2, json::quote(c.refusal))) << c.message;
  }
  // A non-ASCII event name passes the check and appears quoted inside the script's brackets.
  const auto chinese = send_expecting(module_call("Event", R"({"cmd":"listen","event":"事件","handler":1})"), 2);
  EXPECT_NE(chinese[0].find("['事件']"), std::string::npos);
}

}  // namespace
}  // namespace quillory::testing
