// Modules "Os" and "Process" on the bridge.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <condition_variable>
#include <mutex>

#include "bridge/answer.hpp"
#include "json/write.hpp"
#include "services/os/os_info.hpp"
#include "unit/support/dispatch_fixture.hpp"

namespace quillory::testing {
namespace {

// These build the exact script text sent back to the page: a resolved value goes to callback 1 and
// a refusal, quoted as JSON, to callback 2. The module_call answers below are compared with these
// texts, so its requests must carry those ids.
std::string resolved(std::string_view json_text) { return answer_script(1, json_text); }
std::string rejected(std::string_view text) { return answer_script(2, json::quote(text)); }

using OsModule = DispatchFixture;

// The expected values come from the machine itself: uname's release for "version" and os::tempdir
// with the fixture's environment for "tempdir". An unknown command is rejected with the list of
// known ones.
TEST_F(OsModule, AnswersEachOperation) {
  struct utsname names {};
  ASSERT_EQ(::uname(&names), 0);
  const auto tempdir = os::tempdir(*state.env);
  ASSERT_TRUE(tempdir.ok());
  struct Case {
    std::string_view cmd;
    std::string answer;
  };
  const Case cases[] = {
      {"platform", resolved("\"linux\"")},
      {"osType", resolved("\"Linux\"")},
      {"arch", resolved(json::quote(os::arch()))},
      {"version", resolved(json::quote(names.release))},
      {"tempdir", resolved(json::quote(*tempdir))},
      {"eol", rejected("unknown variant `eol`, expected one of `platform`, `version`, `osType`, `arch`, `tempdir`")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(send(module_call("Os", R"({"cmd":")" + std::string(c.cmd) + "\"}")), c.answer) << c.cmd;
  }
}

// The fixture replaces the exit hook so that "exit" records its code instead of ending the test
// process. The hook can be called from another thread, which is why a mutex and condition variable
// guard the codes.
class ProcessModule : public DispatchFixture {
 protected:
  ProcessModule() {
    state.exit_program = [this](std::int32_t code) {
      std::lock_guard lock(exit_mutex);
      exit_codes.push_back(code);
      exit_called.notify_all();
    };
  }

  // Waits until the exit hook has been called `count` times.
  std::vector<std::int32_t> exits(std::size_t count) {
    std::unique_lock lock(exit_mutex);
    // The ten-second bound turns a missing call into a failure instead of a hang. On timeout, the
    // codes gathered so far are returned.
    exit_called.wait_for(lock, std::chrono::seconds(10), [&] { return exit_codes.size() >= count; });
    return exit_codes;
  }

  std::mutex exit_mutex;
  std::condition_variable exit_called;
  std::vector<std::int32_t> exit_codes;
};

TEST_F(ProcessModule, ExitEndsTheChildrenThenExitsWithTheCodeAndNoAnswer) {
  std::map<std::string, shell::ScopedCommand, std::less<>> commands;
  commands["sleep"] = {"sleep"};
  state.command_scope = std::make_shared<const shell::CommandScope>(std::move(commands));
  // A long sleep keeps the child running when exit arrives. onEventFn 9 is the callback that
  // receives its events.
  const std::string started =
      send(module_call("Shell", R"({"cmd":"execute","program":"sleep","args":["300"],"onEventFn":9})"));
  ASSERT_TRUE(started.starts_with("\n    if (window[\"_1\"])")) << started;

  // Clearing the sent scripts leaves only what follows the exit request to compare.
  native->scripts.clear();
  // Exit goes out with callbacks 11 and 12, which neither helper produces, so any answer to it
  // would appear among the scripts.
  dispatcher().handle_request(window, R"({"cmd":"bridge","callback":11,"error":12,"__bridgeModule":"Process","message":{"cmd":"exit","exitCode":-3}})");
  EXPECT_EQ(exits(1), std::vector<std::int32_t>{-3});
  // The child was ended before the hook ran; its end reaches the page.
  const std::string terminated = answer_script(9, R"({"event":"Terminated","payload":{"code":1,"signal":null}})");
  // A child ended by exit reports code 1 and no signal, through callback 9.
  EXPECT_TRUE(loop.run_until([&] { return !native->scripts.empty() && native->scripts.back() == terminated; }));
  // Any answer to the exit would have come before this one.
  EXPECT_EQ(send(module_call("App", R"({"cmd":"getAppName"})")), resolved("\"Quillory\""));
  // After the pending work is drained, only the termination and the app name answer may have been
  // sent.
  loop.run_pending();
  EXPECT_EQ(native->scripts, (std::vector<std::string>{terminated, resolved("\"Quillory\"")}));
}

// Each malformed message is refused with the parser's text and never reaches the hook. 2147483648
// is one past the largest 32-bit signed value.
TEST_F(ProcessModule, MalformedExitCodesKeepTheProcessRunning) {
  struct Case {
    std::string message;
    std::string refusal;
  };
  const Case cases[] = {
      {R"({"cmd":"exit","exitCode":"3"})", "invalid type: string \"3\", expected i32"},
      {R"({"cmd":"exit"})", "missing field `exitCode`"},
      {R"({"cmd":"exit","exitCode":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"cmd":"restart"})", "unknown variant `restart`, expected `relaunch` or `exit`"},
  };
  for (const auto& c : cases) EXPECT_EQ(send(module_call("Process", c.message)), rejected(c.refusal)) << c.message;
  EXPECT_TRUE(exit_codes.empty());
}

}  // namespace
}  // namespace quillory::testing
