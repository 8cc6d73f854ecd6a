/*
 * Tests the dispatcher that takes a page's JSON request envelope, routes it to a module or plugin,
 * and answers it with a script run in the sending window or frame. Each test hands text to the
 * fixture's dispatcher through `send`, `handle_request` or `on_web_message`, pumps the headless
 * loop, and reads the scripts the native window recorded. An envelope that cannot be read gives
 * one `console.error` script. A readable one gets an `answer_script` addressed to its callback or
 * error id. The tests check that each request is answered exactly once, only from the application
 * origin, and into the frame it came from.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "bridge/answer.hpp"
#include "json/write.hpp"
#include "support/dispatch_fixture.hpp"

namespace quillory::testing {
namespace {

using Dispatch = DispatchFixture;

// The script a malformed envelope produces; the text is quoted as a JSON string.
std::string console_error(std::string_view text) { return "console.error(" + json::quote(text) + ")"; }
// Rejections are addressed to the `error` id, which every envelope below sets to 2; the message is
// quoted as a JSON string.
std::string rejected(std::string_view text) { return answer_script(2, json::quote(text)); }
// Results are addressed to the `callback` id, 1 below; the JSON result is inserted as it is,
// without quoting.
std::string resolved(std::string_view json_text) { return answer_script(1, json_text); }

struct Case {
  std::string name;
  std::string message;
  std::string expected_script;
};

TEST_F(Dispatch, RoutesAndAnswersEachKindOfRequest) {
  // Shared ending of the "module is not enabled" text; each case puts its module name in front.
  const std::string not_enabled_tail = "` module is not enabled. You must enable one of its APIs in the allowlist.";
  // The callback id is read as a u64, so -1 fails as a value and 1.5 as a type; 2^64 is parsed as
  // a floating point number and fails as a type. The largest u64 error id is kept exactly.
  // "plugin:" alone gives an empty name, hence the two spaces, and "store|get" names the plugin
  // before the `|`. In the last case `__bridgeModule` decides the module, not the envelope's own
  // `module` field.
  const std::vector<Case> cases = {
      {"missing callback", R"({"cmd":"x","error":2})", console_error("JSON error: missing field `callback`")},
      {"negative id", R"({"cmd":"x","callback":-1,"error":2})",
       console_error("JSON error: invalid value: integer `-1`, expected u64")},
      {"fractional id", R"({"cmd":"x","callback":1.5,"error":2})",
       console_error("JSON error: invalid type: floating point `1.5`, expected u64")},
      {"id above 2^64-1", R"({"cmd":"x","callback":18446744073709551616,"error":2})",
       console_error("JSON error: invalid type: floating point `18446744073709551616.0`, expected u64")},
      {"largest id", R"({"cmd":"plugin:p","callback":1,"error":18446744073709551615})",
       answer_script(18446744073709551615u, "\"plugin p not found\"")},
      {"not an object", "[1,2]", console_error("JSON error: invalid type: sequence, expected struct InvokeMessage")},
      {"invalid JSON", "{\"cmd\":", console_error("JSON error: invalid JSON structure at line 1 column 1")},
      {"module Cli", module_call("Cli", R"({"cmd":"cliMatches"})"), rejected("The `Cli" + not_enabled_tail)},
      {"module fs", module_call("fs", R"({"cmd":"readFile"})"), rejected("The `fs" + not_enabled_tail)},
      {"module name with a backtick", module_call("A`pp", R"({"cmd":"getAppName"})"),
       rejected("The `A`pp" + not_enabled_tail)},
      {"plugin: alone", R"({"cmd":"plugin:","callback":1,"error":2})", rejected("plugin  not found")},
      {"plugin with method", R"({"cmd":"plugin:store|get","callback":1,"error":2})", rejected("plugin store not found")},
      {"unknown App operation", module_call("App", R"({"cmd":"nope"})"),
       rejected("unknown variant `nope`, expected one of `getAppVersion`, `getAppName`, `getBridgeVersion`")},
      {"App message missing", R"({"cmd":"bridge","callback":1,"error":2,"__bridgeModule":"App"})",
       rejected("missing field `message`")},
      {"retired window command", module_call("Window", R"({"cmd":"manage","data":{"cmd":{"type":"internalToggleMaximize"}}})"),
       rejected("'window > maximize and window > unmaximize' not in the allowlist (" +
                std::string(kAllowlistDocumentation) + ")")},
      {"unknown window command", module_call("Window", R"({"cmd":"manage","data":{"cmd":{"type":"fly"}}})"),
       rejected("'window' not in the allowlist (" + std::string(kAllowlistDocumentation) + ")")},
      {"unknown window operation", module_call("Window", R"({"cmd":"setTitle"})"),
       rejected("'window > setTitle' not in the allowlist (" + std::string(kAllowlistDocumentation) + ")")},
      {"getAppName", module_call("App", R"({"cmd":"getAppName"})"), resolved("\"Quillory\"")},
      {"getAppVersion", module_call("App", R"({"cmd":"getAppVersion","extra":[1,2]})"), resolved("\"1.0.0\"")},
      {"getBridgeVersion", module_call("App", R"({"cmd":"getBridgeVersion"})"), resolved("\"1.0.0\"")},
      {"module field is overwritten", R"({"cmd":"bridge","callback":1,"error":2,"module":"Fs","__bridgeModule":"App","message":{"cmd":"getAppName"}})",
       resolved("\"Quillory\"")},
  };
  for (const auto& c : cases) {
    // Cleared per case, so the count below covers only this request.
    native->scripts.clear();
    EXPECT_EQ(send(c.message), c.expected_script) << c.name;
    // Drains any further posted work, so a second answer to the same request would show up in the
    // count.
    loop.run_pending();
    EXPECT_EQ(native->scripts.size(), 1u) << c.name << ": answered more than once";
  }
}

// Requests that must stay unanswered: the next answered request's script is the only one.
TEST_F(Dispatch, LeavesApplicationCommandsAndPageLoadNoticesUnanswered) {
  // Records each url the page-load hook receives.
  std::vector<std::string> loads;
  dispatcher().add_page_load_hook([&](const WindowHandle&, const std::string& url) { loads.push_back(url); });
  // Three requests that get no answer: an application command with no bridge module, a load notice
  // with a string url, and a load notice whose url is the number 5.
  for (std::string_view silent : {
           R"({"cmd":"greet","callback":1,"error":2,"name":"x"})",
           R"({"cmd":"__initialized","callback":1,"error":2,"__bridgeModule":"App","url":"https://a/"})",
           R"({"cmd":"__initialized","callback":1,"error":2,"url":5})",
       }) {
    dispatcher().handle_request(window, silent);
  }
  // The only recorded script is this answer, so none of the three requests above produced a
  // script.
  EXPECT_EQ(send(module_call("App", R"({"cmd":"getAppName"})")), resolved("\"Quillory\""));
  EXPECT_EQ(native->scripts.size(), 1u);
  // Only the notice with a string url reached the hook; the one with url 5 was neither answered
  // nor passed on.
  EXPECT_EQ(loads, std::vector<std::string>{"https://a/"});
}

TEST_F(Dispatch, AcceptsOnlyTheApplicationOrigin) {
  const std::string request = module_call("App", R"({"cmd":"getAppName"})");
  // Origins that differ by host or port, the literal "null" and the empty text are all ignored
  // without an answer.
  for (std::string_view origin : {"https://evil.example.test", "https://app.example.test:444", "null", ""}) {
    dispatcher().on_web_message(window, origin, request);
  }
  dispatcher().on_web_message(window, "https://app.example.test", request);
  // Waits for the one accepted request's answer, then drains the loop so any answer to the refused
  // messages would also be recorded.
  loop.run_until([&] { return !native->scripts.empty(); });
  loop.run_pending();
  EXPECT_EQ(native->scripts, std::vector<std::string>{resolved("\"Quillory\"")});
}

TEST_F(Dispatch, ComparesWithTheApplicationOriginAsABrowserWritesIt) {
  // The configured address has an uppercase host, the default port 443 and a trailing slash. It
  // still matches the lowercase origin without a port, which shows the configured address is
  // normalised before comparing.
  config = make_builtin_config("https://App.Example.test:443/");
  dispatcher().on_web_message(window, "https://app.example.test", module_call("App", R"({"cmd":"getAppName"})"));
  loop.run_until([&] { return !native->scripts.empty(); });
  EXPECT_EQ(native->scripts, std::vector<std::string>{resolved("\"Quillory\"")});
}

TEST_F(Dispatch, AnswersASubframeInThatFrame) {
  // A handle on subframe "frame-1" of the same window; answers to it must go to that frame.
  const WindowHandle frame = Window::in_frame(window, "frame-1");
  dispatcher().on_web_message(frame, "https://app.example.test", module_call("Path", R"({"cmd":"join","paths":["a","b"]})"));
  dispatcher().on_web_message(frame, "https://app.example.test", module_call("Cli", R"({"cmd":"cliMatches"})"));
  loop.run_until([&] { return native->frame_scripts.size() == 2; });
  loop.run_pending();
  // Nothing was sent to the top-level document.
  EXPECT_TRUE(native->scripts.empty());
  ASSERT_EQ(native->frame_scripts.size(), 2u);
  std::vector<std::string> scripts;
  // The two answers are looked up, not compared in order, so the test does not depend on which
  // request finishes first.
  for (const auto& [target, script] : native->frame_scripts) {
    EXPECT_EQ(target, "frame-1");
    scripts.push_back(script);
  }
  // Path's `join` of ["a","b"] resolves to "a/b".
  EXPECT_NE(std::find(scripts.begin(), scripts.end(), resolved("\"a/b\"")), scripts.end());
  EXPECT_NE(std::find(scripts.begin(), scripts.end(),
                      rejected("The `Cli` module is not enabled. You must enable one of its APIs in the allowlist.")),
            scripts.end());
}

TEST_F(Dispatch, SurvivesHostileEnvelopesWithOneConsoleErrorEach) {
  // Deep nesting, a 5 MB string, raw escaped bytes inside a field, a bare null, a bare number and
  // empty text; none is a readable request object.
  const std::vector<std::string> hostile = {
      std::string(100000, '['),
      "\"" + std::string(5'000'000, 'a') + "\"",
      "{\"cmd\":\"\xc3\x28\",\"callback\":1,\"error\":2}",
      "null",
      "42",
      "",
  };
  for (const auto& text : hostile) {
    native->scripts.clear();
    const std::string script = send(text);
    loop.run_pending();
    // Only the prefix is checked because the reader's description differs per input; `substr`
    // keeps a failure message short.
    EXPECT_TRUE(script.starts_with("console.error(\"JSON error: ")) << script.substr(0, 80);
    EXPECT_EQ(native->scripts.size(), 1u);
  }
}

TEST_F(Dispatch, Handles35MegabyteEnvelope) {
  std::string contents;
  contents.reserve(36'000'000);
  contents += "[";
  // Numbers 0 to 255 repeated: per 256 elements that is 10 one-digit, 90 two-digit and 156
  // three-digit numbers plus 256 commas, 914 bytes, so 10 million elements come to about 35.7 MB.
  for (int i = 0; i < 10'000'000; ++i) {
    contents += std::to_string(i % 256);
    contents += ',';
  }
  // Turns the trailing comma into the closing bracket.
  contents.back() = ']';
  // `getAppName` ignores the extra `contents` field, so the answer is the usual name.
  const std::string envelope = module_call("App", R"({"cmd":"getAppName","contents":)" + contents + "}");
  ASSERT_GT(envelope.size(), 35'000'000u);
  EXPECT_EQ(send(envelope), resolved("\"Quillory\""));
}

TEST_F(Dispatch, DropsAnswersForClosedWindows) {
  // The window is marked closed before the request arrives, so the answer has no live page to go
  // to.
  window->mark_destroyed();
  dispatcher().handle_request(window, module_call("App", R"({"cmd":"getAppName"})"));
  // The answer is posted from the pool; wait for that post to run, then check it was dropped.
  ASSERT_TRUE(loop.run_until([&] { return loop.tasks_run() == 1; }));
  EXPECT_TRUE(native->scripts.empty());
}

// An operation that fails with something other than a standard exception still answers its
// request, exactly once.
TEST_F(Dispatch, OperationsThatThrowAnythingAreStillAnswered) {
  ModuleTable modules;
  // Every module is given no operations, then App is replaced below with one whose operations
  // throw.
  for (std::size_t i = 0; i < kModuleCount; ++i) modules[i] = module_without_operations(kModuleNames[i]);
  modules[0] = {"App", [](const json::Value& message) -> Result<Operation, json::ReadError> {
                  // Whether the message has `lazy` is decided when the operation is built; the
                  // throw happens only when it runs.
                  const bool reader_error = message.find("lazy") != nullptr;
                  return Operation([reader_error](const CallContext&) -> Outcome {
                    // A `json::ReadError` thrown while running becomes a rejection carrying its
                    // description.
                    if (reader_error) throw json::ReadError{"missing field `late`"};
                    // A thrown value that is not a standard exception is answered with a fixed
                    // generic text.
                    throw 42;
                  });
                }};
  // A separate dispatcher with this module table, sharing the fixture's loop, config and shared
  // pool.
  Dispatcher throwing(loop, TaskPool::shared(), config, std::move(modules));
  const struct {
    std::string_view message;
    std::string answer;
  } cases[] = {
      {R"({"cmd":"x","lazy":true})", rejected("missing field `late`")},
      {R"({"cmd":"x"})", rejected("the operation failed unexpectedly")},
  };
  for (const auto& c : cases) {
    native->scripts.clear();
    throwing.handle_request(window, module_call("App", c.message));
    // The result of `run_until` is asserted, so a case that is never answered fails here.
    ASSERT_TRUE(loop.run_until([&] { return !native->scripts.empty(); }));
    loop.run_pending();
    EXPECT_EQ(native->scripts, (std::vector<std::string>{c.answer}));
  }
}

}  // namespace
}  // namespace quillory::testing
