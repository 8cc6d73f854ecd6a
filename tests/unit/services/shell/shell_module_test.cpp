// Module "Shell" on the bridge: the page's requests, and the child's events delivered to the
// page callback that the request named, once per event.
#include <gtest/gtest.h>

#include <algorithm>

#include "bridge/answer.hpp"
#include "json/write.hpp"
#include "services/shell/opener.hpp"
#include "services/shell/shell_module.hpp"
#include "unit/support/dispatch_fixture.hpp"

namespace quillory::testing {
namespace {

// Each execute request names this callback id, so every child event becomes a call of
// window["_77"].
constexpr std::uint64_t kEventFn = 77;

std::string event_script(std::string_view event_json) { return answer_script(kEventFn, event_json); }

// sh and sleep set only the program. cat also gives an explicit empty rule list.
shell::CommandScope test_scope() {
  std::map<std::string, shell::ScopedCommand, std::less<>> commands;
  commands["sh"] = {"/bin/sh"};
  commands["cat"] = {"cat", false, std::vector<shell::ArgumentRule>{}};
  commands["sleep"] = {"sleep"};
  return shell::CommandScope(std::move(commands));
}

class ShellModule : public DispatchFixture {
 protected:
  // In these tests callback id 2 carries refusals, with the text as a JSON string, and id 1
  // carries successful answers.
  std::string rejected(std::string_view text) { return answer_script(2, json::quote(text)); }
  std::string null_answer() { return answer_script(1, "null"); }

  // Without this the state keeps the shipped scope, which refuses every program.
  void use_test_scope() { state.command_scope = std::make_shared<const shell::CommandScope>(test_scope()); }

  // Program and args are pasted in raw, so args must already be JSON text such as "null" or an
  // array.
  std::string execute_message(std::string_view program, std::string_view args) {
    return R"({"cmd":"execute","program":")" + std::string(program) + R"(","args":)" + std::string(args) +
           R"(,"onEventFn":)" + std::to_string(kEventFn) + "}";
  }

  // Starts a child and returns its pid, read from the answer among the scripts so far.
  std::uint32_t start(std::string_view program, std::string_view args) {
    // Only scripts added by this request are searched. The answer calls window["_1"] with the pid,
    // and stoul reads just the leading digits. answers_seen marks the script after that answer for
    // later counting. If no answer is found, pid stays 0 and the check below fails.
    const std::size_t before = native->scripts.size();
    dispatcher().handle_request(window, module_call("Shell", execute_message(program, args)));
    const std::string prefix = "\n    if (window[\"_1\"]) {\n      window[\"_1\"](";
    std::uint32_t pid = 0;
    loop.run_until([&] {
      for (std::size_t i = before; i < native->scripts.size(); ++i) {
        if (native->scripts[i].starts_with(prefix)) {
          pid = static_cast<std::uint32_t>(std::stoul(native->scripts[i].substr(prefix.size())));
          answers_seen = i + 1;
          return true;
        }
      }
      return false;
    });
    EXPECT_NE(pid, 0u) << "no pid answered";
    return pid;
  }

  // The page's event scripts from the start of the test until "Terminated".
  std::vector<std::string> events_until_terminated() {
    // The answer to a killChild may come after the event it caused.
    auto terminated = [&] {
      // The whole script list is searched, since Terminated can arrive before or after the kill's
      // answer.
      return std::any_of(native->scripts.begin(), native->scripts.end(), [](const std::string& script) {
        return script.find(R"("event":"Terminated")") != std::string::npos;
      });
    };
    // The bound only turns a child that never ends into a failed check.
    EXPECT_TRUE(loop.run_until(terminated, std::chrono::seconds(30)));
    std::vector<std::string> events;
    for (const auto& script : native->scripts) {
      // Only scripts calling the event callback are kept, in the order they arrived, so answers in
      // between are left out.
      if (script.find("window[\"_" + std::to_string(kEventFn) + "\"]") != std::string::npos) events.push_back(script);
    }
    return events;
  }

  // The answer to `text`: the first new script that is not a child's event, which may arrive
  // at any moment while children run.
  std::string answer(std::string_view text) {
    const std::size_t before = native->scripts.size();
    dispatcher().handle_request(window, text);
    // Child events can arrive while this waits, so the first script that is not an event call is
    // taken as the answer.
    const std::string event_call = "window[\"_" + std::to_string(kEventFn) + "\"]";
    std::string found;
    loop.run_until([&] {
      for (std::size_t i = before; i < native->scripts.size(); ++i) {
        if (native->scripts[i].find(event_call) == std::string::npos) {
          found = native->scripts[i];
          return true;
        }
      }
      return false;
    });
    return found;
  }

  std::size_t answers_seen = 0;
};

// No scope is installed here. stdinWrite and killChild for a pid with no child resolve to null
// rather than fail.
TEST_F(ShellModule, ShippedScopeRefusesEveryProgramAndFindsNoChild) {
  EXPECT_EQ(answer(module_call("Shell", execute_message("sh", R"(["-c","true"])"))),
            rejected("program not allowed on the configured shell scope: sh"));
  EXPECT_EQ(answer(module_call("Shell", R"({"cmd":"execute","program":"sh","args":null,"onEventFn":1,"options":{"sidecar":true}})")),
            rejected("sidecar not configured under `bridge.conf.json > bridge > bundle > externalBin`: sh"));
  EXPECT_EQ(answer(module_call("Shell", R"({"cmd":"stdinWrite","pid":1,"buffer":"x"})")), null_answer());
  EXPECT_EQ(answer(module_call("Shell", R"({"cmd":"killChild","pid":1})")), null_answer());
}

TEST_F(ShellModule, EveryEventCallsThePageCallbackInOrder) {
  use_test_scope();
  // sh's printf turns \377 into one byte 0xFF, so "bad " puts it at index 4. "one\r\ntwo\n" splits
  // as the cutter does, keeping the CR. "three" has no newline and still arrives when the output
  // ends, and exit 3 becomes code 3.
  start("sh", R"(["-c","printf 'one\r\ntwo\n'; printf 'bad \\377\n'; printf 'three'; exit 3"])");
  EXPECT_EQ(events_until_terminated(),
            (std::vector<std::string>{
                event_script(R"({"event":"Stdout","payload":"one\r"})"),
                event_script(R"({"event":"Stdout","payload":"two"})"),
                event_script(R"({"event":"Error","payload":"invalid UTF-8 sequence of 1 byte at index 4"})"),
                event_script(R"({"event":"Stdout","payload":"three"})"),
                event_script(R"({"event":"Terminated","payload":{"code":3,"signal":null}})"),
            }));
}

TEST_F(ShellModule, InputReachesTheChildAndKillEndsIt) {
  use_test_scope();
  // cat with no arguments writes its input back, so each line sent comes out as a Stdout event.
  const std::uint32_t pid = start("cat", "null");
  const std::string pid_text = std::to_string(pid);
  // A string buffer is sent as UTF-8, so é arrives as the bytes C3 A9. A byte-array buffer is sent
  // as the bytes given, and 104, 105, 10 is "hi\n".
  EXPECT_EQ(answer(module_call("Shell", R"({"cmd":"stdinWrite","pid":)" + pid_text + R"(,"buffer":"\u00e9\n"})")),
            null_answer());
  EXPECT_EQ(answer(module_call("Shell", R"({"cmd":"stdinWrite","pid":)" + pid_text + R"(,"buffer":[104,105,10]})")),
            null_answer());
  // Four scripts after the pid answer means the two write answers and the two Stdout events, so
  // both lines are out before the kill.
  loop.run_until([&] { return native->scripts.size() >= answers_seen + 4; });
  EXPECT_EQ(answer(module_call("Shell", R"({"cmd":"killChild","pid":)" + pid_text + "}")), null_answer());
  // The test expects the kill to show as code 1 with a null signal, not as a signal number.
  const auto events = events_until_terminated();
  EXPECT_EQ(events, (std::vector<std::string>{
                        event_script("{\"event\":\"Stdout\",\"payload\":\"\xc3\xa9\"}"),
                        event_script(R"({"event":"Stdout","payload":"hi"})"),
                        event_script(R"({"event":"Terminated","payload":{"code":1,"signal":null}})"),
                    }));
  // Killing a child that has already ended still resolves to null.
  EXPECT_EQ(answer(module_call("Shell", R"({"cmd":"killChild","pid":)" + pid_text + "}")), null_answer());
}

// A child that never reads its input: megabytes of it wait in the host, and every other
// request, the kill included, is answered meanwhile.
TEST_F(ShellModule, ChildThatStopsReadingHoldsUpNothing) {
  use_test_scope();
  const std::string pid = std::to_string(start("sleep", R"(["300"])"));
  // 'x' needs no JSON escaping, so the megabyte can go straight into the string.
  std::string megabyte(1 << 20, 'x');
  const std::string write = R"({"cmd":"stdinWrite","pid":)" + pid + R"(,"buffer":")" + megabyte + "\"}";
  EXPECT_EQ(answer(module_call("Shell", write)), null_answer());
  EXPECT_EQ(answer(module_call("Shell", write)), null_answer());
  // A request to another module is answered while the unread input is still held.
  EXPECT_EQ(answer(module_call("App", R"({"cmd":"getAppName"})")), answer_script(1, "\"Quillory\""));
  EXPECT_EQ(answer(module_call("Shell", R"({"cmd":"killChild","pid":)" + pid + "}")), null_answer());
  EXPECT_EQ(events_until_terminated(),
            std::vector<std::string>{event_script(R"({"event":"Terminated","payload":{"code":1,"signal":null}})")});
}

TEST_F(ShellModule, OpenTakesOnlyWebMailAndTelephoneLinksWithoutAPattern) {
  const std::string refused =
      "shell error: failed to open: Scoped command argument at position 0 was found, but failed regex validation " +
      std::string(shell::kDefaultOpenPattern);
  // The default pattern refuses local paths, file links in either letter case, and javascript
  // links.
  for (std::string_view path : {"/etc/passwd", "file:///etc/passwd", "FILE:/etc/passwd", "javascript:alert(1)"}) {
    EXPECT_EQ(answer(module_call("Shell", R"({"cmd":"open","path":)" + json::quote(path) + "}")), rejected(refused))
        << path;
  }
  // The program name is checked before the path, so a valid link is still refused for "edge".
  EXPECT_EQ(answer(module_call("Shell", R"({"cmd":"open","path":"https://example.com/","with":"edge"})")),
            rejected("unknown program name: edge"));
}

// A message that fails to decode is refused with the decoder's own text, naming the field or the
// variant that failed.
TEST_F(ShellModule, MalformedMessages) {
  struct Case {
    std::string_view label;
    std::string message;
    std::string expected;
  };
  const Case cases[] = {
      {"args a number", R"({"cmd":"execute","program":"x","args":1,"onEventFn":1})",
       "data did not match any variant of untagged enum ExecuteArgs"},
      {"args with a number", R"({"cmd":"execute","program":"x","args":["a",1],"onEventFn":1})",
       "data did not match any variant of untagged enum ExecuteArgs"},
      {"no callback", R"({"cmd":"execute","program":"x","args":null})", "missing field `onEventFn`"},
      {"env not text", R"({"cmd":"execute","program":"x","args":null,"onEventFn":1,"options":{"env":{"A":1}}})",
       "invalid type: integer `1`, expected a string"},
      {"buffer an object", R"({"cmd":"stdinWrite","pid":1,"buffer":{}})",
       "data did not match any variant of untagged enum Buffer"},
      {"no buffer", R"({"cmd":"stdinWrite","pid":1})", "missing field `buffer`"},
      {"negative pid", R"({"cmd":"killChild","pid":-1})", "invalid value: integer `-1`, expected u32"},
      {"no path", R"({"cmd":"open"})", "missing field `path`"},
      {"unknown", R"({"cmd":"spawn"})",
       "unknown variant `spawn`, expected one of `execute`, `stdinWrite`, `killChild`, `open`"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer(module_call("Shell", c.message)), rejected(c.expected)) << c.label;
}

TEST(ShellChildEventJson, EachKindOfEvent) {
  using shell::ChildEvent;
  using shell::ChildEventKind;
  using shell::ExitStatus;
  struct Case {
    ChildEvent event;
    std::string_view json;
  };
  // Quotes in a payload are escaped and a CR is kept as \r. A Terminated payload always has both
  // code and signal, and the one not set is null.
  const Case cases[] = {
      {{ChildEventKind::Stdout, std::string("a \"b\"\r")}, R"({"event":"Stdout","payload":"a \"b\"\r"})"},
      {{ChildEventKind::Stderr, std::string("")}, R"({"event":"Stderr","payload":""})"},
      {{ChildEventKind::Error, std::string("bad")}, R"({"event":"Error","payload":"bad"})"},
      {{ChildEventKind::Terminated, ExitStatus{-2, std::nullopt}}, R"({"event":"Terminated","payload":{"code":-2,"signal":null}})"},
      {{ChildEventKind::Terminated, ExitStatus{std::nullopt, 15}}, R"({"event":"Terminated","payload":{"code":null,"signal":15}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::child_event_json(c.event), c.json);
}

}  // namespace
}  // namespace quillory::testing
