// Requests whose messages came with a reply: each is settled exactly once, through the reply
// while it reaches the document that asked, through the answer script when it no longer does,
// and not at all where the protocol says so, in the window's script order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <set>
#include <thread>

#include "bridge/answer.hpp"
#include "json/write.hpp"
#include "unit/support/dispatch_fixture.hpp"

namespace quillory::testing {
namespace {

class ReplyAnswers : public DispatchFixture {
 protected:
  ~ReplyAnswers() override {
    // Every reply ends on the UI thread and is sent at most once, whatever the test did.
    EXPECT_EQ(log->released_off_ui_thread, 0u);
    EXPECT_EQ(log->sent_again, 0u);
  }

  platform::MessageReplyPtr reply() { return std::make_unique<platform::HeadlessReply>(log); }

  // Sends `text` with a reply from `target` and runs the loop until the request is settled or
  // left unsettled: its reply sent or released.
  void send_with_reply(std::string_view text, const WindowHandle& target) {
    const std::size_t before = log->sent.size() + log->released_unsent;
    dispatcher().on_web_message(target, "https://app.example.test", text, reply());
    loop.run_until([&] { return log->sent.size() + log->released_unsent > before; });
    loop.run_pending();
  }
  void send_with_reply(std::string_view text) { send_with_reply(text, window); }

  std::shared_ptr<platform::HeadlessReplyLog> log = std::make_shared<platform::HeadlessReplyLog>();
};

struct AnsweredCase {
  std::string name;
  std::string message;
  std::string reply;  // what the reply carries: the callback id, a line break, the value
};

TEST_F(ReplyAnswers, EveryAnsweredRequestGetsOneReplyAndNoScript) {
  const std::string refused_path = std::filesystem::temp_directory_path() / "quillory-reply-test.txt";
  const std::vector<AnsweredCase> cases = {
      {"success", module_call("App", R"({"cmd":"getAppName"})"), "1\n\"Quillory\""},
      {"success with an object", module_call("Path", R"({"cmd":"join","paths":["a","b"]})"), "1\n\"a/b\""},
      {"failure inside the operation", module_call("Fs", R"({"cmd":"readTextFile","path":")" + refused_path + "\"}"),
       "2\n" + json::quote("path not allowed on the configured scope: " + refused_path)},
      {"reader error", module_call("App", R"({"cmd":"nope"})"),
       "2\n" + json::quote("unknown variant `nope`, expected one of `getAppVersion`, `getAppName`, `getBridgeVersion`")},
      {"bad arguments", R"({"cmd":"bridge","callback":1,"error":2,"__bridgeModule":"App"})",
       "2\n\"missing field `message`\""},
      {"module not enabled", module_call("Cli", R"({"cmd":"cliMatches"})"),
       "2\n\"The `Cli` module is not enabled. You must enable one of its APIs in the allowlist.\""},
      {"plug-in call", R"({"cmd":"plugin:store|get","callback":7,"error":8})", "8\n\"plugin store not found\""},
  };
  for (const auto& c : cases) {
    log->sent.clear();
    send_with_reply(c.message);
    EXPECT_EQ(log->sent, std::vector<std::string>{c.reply}) << c.name;
    EXPECT_EQ(log->released_unsent, 0u) << c.name;
    EXPECT_TRUE(native->scripts.empty()) << c.name << ": answered by script too";
  }
}

// No reply is sent for these; each reply is released unused, and only a malformed envelope
// shows in the page, as a console error.
TEST_F(ReplyAnswers, RequestsLeftUnansweredReleaseTheirReplyUnsent) {
  for (std::string_view silent : {
           R"({"cmd":"greet","callback":1,"error":2,"name":"x"})",
           R"({"cmd":"__initialized","callback":1,"error":2,"url":"https://app.example.test/"})",
           R"({"cmd":"x","error":2})",
       }) {
    send_with_reply(silent);
  }
  EXPECT_TRUE(log->sent.empty());
  EXPECT_EQ(log->released_unsent, 3u);
  EXPECT_EQ(native->scripts, std::vector<std::string>{"console.error(\"JSON error: missing field `callback`\")"});
}

TEST_F(ReplyAnswers, ADocumentTheReplyNoLongerReachesGetsTheAnswerScript) {
  log->reaches_sender = false;
  const WindowHandle frame = Window::in_frame(window, "frame-1");
  send_with_reply(module_call("Path", R"({"cmd":"join","paths":["a","b"]})"));
  send_with_reply(module_call("Cli", R"({"cmd":"cliMatches"})"));
  send_with_reply(module_call("Path", R"({"cmd":"resolve","paths":["/a"]})"), frame);
  EXPECT_TRUE(log->sent.empty());
  EXPECT_EQ(log->released_unsent, 3u);
  EXPECT_EQ(native->scripts,
            (std::vector<std::string>{answer_script(1, "\"a/b\""),
                                      answer_script(2, "\"The `Cli` module is not enabled. You must enable one of "
                                                       "its APIs in the allowlist.\"")}));
  ASSERT_EQ(native->frame_scripts.size(), 1u);
  EXPECT_EQ(native->frame_scripts[0], (std::pair<std::string, std::string>{"frame-1", answer_script(1, "\"/a\"")}));
}

// The engine parses a large value faster from a JSON.parse script than from a reply's text.
TEST_F(ReplyAnswers, ALargeAnswerGoesAsItsScriptAndReleasesTheReply) {
  const std::string name(kJsonParseThreshold, 'a');
  send_with_reply(module_call("Path", R"({"cmd":"join","paths":[")" + name + R"("]})"));
  EXPECT_TRUE(log->sent.empty());
  EXPECT_EQ(log->released_unsent, 1u);
  EXPECT_EQ(native->scripts, std::vector<std::string>{answer_script(1, json::quote(name))});
}

TEST_F(ReplyAnswers, AClosedWindowsRequestsInFlightAreReleasedUnanswered) {
  // Held on the pool until the window has gone.
  std::promise<void> closed;
  std::shared_future<void> window_closed = closed.get_future().share();
  Answerer held(loop, window, 1, 2, reply());
  TaskPool::shared().spawn([held = std::move(held), window_closed]() mutable {
    window_closed.wait();
    held.resolve("\"late\"");
  });
  dispatcher().on_web_message(window, "https://app.example.test", module_call("App", R"({"cmd":"getAppName"})"),
                              reply());
  window->mark_destroyed();
  closed.set_value();
  loop.run_until([&] { return log->released_unsent == 2; });
  loop.run_pending();
  EXPECT_TRUE(log->sent.empty());
  EXPECT_EQ(log->released_unsent, 2u);
  EXPECT_TRUE(native->scripts.empty());
}

TEST_F(ReplyAnswers, AnAnswerWaitsForTheScriptsHandedOverBeforeIt) {
  // The listener registration script of "listen" is handed over before its answer.
  windows->insert(window);
  std::thread task([&] { run_page_script(loop, window, "registered"); });
  task.join();
  // On the UI thread, with a script still queued: the reply queues behind it.
  Answerer(loop, window, 5, 6, reply()).resolve("null");
  EXPECT_TRUE(log->sent.empty());
  loop.run_until([&] { return !log->sent.empty(); });
  EXPECT_EQ(native->scripts, std::vector<std::string>{"registered"});
  EXPECT_EQ(log->sent, std::vector<std::string>{"5\nnull"});

  // From a module operation: the script it runs comes first, then its answer.
  log->sent.clear();
  native->scripts.clear();
  send_with_reply(module_call("Event", R"({"cmd":"listen","event":"bridge://resize","handler":9})"));
  ASSERT_EQ(native->scripts.size(), 1u);
  ASSERT_EQ(log->sent.size(), 1u);
  EXPECT_TRUE(log->sent[0].starts_with("1\n")) << log->sent[0];
}

TEST_F(ReplyAnswers, ManyRequestsInFlightAreEachAnsweredOnce) {
  constexpr std::uint64_t kRequests = 300;
  for (std::uint64_t i = 0; i < kRequests; ++i) {
    const std::string id = std::to_string(i * 2 + 10);
    dispatcher().on_web_message(
        window, "https://app.example.test",
        R"({"cmd":"bridge","callback":)" + id + R"(,"error":1,"__bridgeModule":"App","message":{"cmd":"getAppName"}})",
        reply());
  }
  loop.run_until([&] { return log->sent.size() == kRequests; });
  loop.run_pending();
  std::set<std::string> distinct(log->sent.begin(), log->sent.end());
  EXPECT_EQ(distinct.size(), kRequests);
  EXPECT_EQ(log->released_unsent, 0u);
  EXPECT_TRUE(std::all_of(log->sent.begin(), log->sent.end(),
                          [](const std::string& text) { return text.ends_with("\n\"Quillory\""); }));
}

TEST(ReplyText, TurnsIntoTheAnswerScriptOfTheSameIdAndValue) {
  const std::string big = "[" + std::string(20000, '1') + "]";
  for (const auto& [id, value] : std::vector<std::pair<std::uint64_t, std::string>>{
           {0, "null"}, {18446744073709551615u, "\"it's\""}, {42, "{\"a\":[1]}"}, {7, big}}) {
    EXPECT_EQ(reply_script(reply_text(id, value)), answer_script(id, value)) << id;
    EXPECT_EQ(frame_reply_script(reply_text(id, value)), answer_script(id, value, true)) << id;
  }
}

}  // namespace
}  // namespace quillory::testing
