// The dispatcher's entry, from page text to answer scripts, over every module on the headless
// platform.
//
// Invariants: a text is refused on the console exactly when its envelope does not read; every
// module call and every plugin call is answered exactly once, through its callback or its
// error id; application commands and the page-load notice are never answered. Modules whose
// operations reach outside the process (programs, dialogs, the network, the desktop) have their
// arguments read but do not run.
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/dispatcher.hpp"
#include "core/config.hpp"
#include "fuzz_support.hpp"
#include "host/module_table.hpp"
#include "json/parse.hpp"
#include "platform/headless/headless.hpp"
#include "platform/headless/headless_desktop.hpp"
#include "platform/headless/headless_hot_keys.hpp"
#include "platform/headless/headless_window_control.hpp"

namespace quillory::fuzz {
namespace {

constexpr std::string_view kAppUrl = "https://app.example.test/";
constexpr std::string_view kAnswerOpening = "\n    if (window[\"_";

// Modules that only touch the process's own state run for real.
constexpr std::array<std::string_view, 5> kRunnable = {"App", "Fs", "Path", "Window", "Event"};

// An environment with nothing on disk behind it: every folder it names is missing.
std::shared_ptr<const PathEnvironment> fuzz_environment() {
  static const auto env = std::make_shared<const PathEnvironment>(
      [](std::string_view name) -> std::optional<std::string> {
        if (name == "HOME") return "/nonexistent-quillory-fuzz/home";
        if (name == "XDG_RUNTIME_DIR") return "/nonexistent-quillory-fuzz/run";
        return std::nullopt;
      },
      []() -> Result<std::string> { return std::string("/nonexistent-quillory-fuzz/bin/quillory"); });
  return env;
}

struct FailingFactory final : WindowFactory {
  Result<WindowHandle> create_window(const WindowHandle&, const WindowConfig&) override {
    return Error(ErrorKind::CreateWindow);
  }
};

// Counts the operations that have not finished: the dispatcher's task owns the operation, so
// its last copy goes when the task is over and everything it answered has been posted.
struct RunningOps {
  std::atomic<int> count{0};
};

class FinishGuard {
 public:
  FinishGuard(platform::EventLoop& loop, RunningOps& running) : loop_(loop), running_(running) {
    running_.count.fetch_add(1);
  }
  FinishGuard(const FinishGuard&) = delete;
  FinishGuard& operator=(const FinishGuard&) = delete;
  ~FinishGuard() {
    loop_.post([&running = running_] { running.count.fetch_sub(1); });
  }

 private:
  platform::EventLoop& loop_;
  RunningOps& running_;
};

ModuleEntry observed(ModuleEntry entry, platform::EventLoop& loop, RunningOps& running) {
  const bool runnable = std::find(kRunnable.begin(), kRunnable.end(), entry.name) != kRunnable.end();
  entry.read = [read = std::move(entry.read), runnable, &loop, &running](const json::Value& message)
      -> Result<Operation, json::ReadError> {
    auto op = read(message);
    if (!op) return op;
    auto guard = std::make_shared<FinishGuard>(loop, running);
    if (!runnable) {
      return Operation([guard](const CallContext&) -> Outcome { return JsonText::null(); });
    }
    return Operation([guard, inner = std::move(op).value()](const CallContext& context) mutable -> Outcome {
      return inner(context);
    });
  };
  return entry;
}

struct Expected {
  bool envelope_reads = false;
  bool answered = false;
  std::uint64_t callback = 0, error = 0;
};

// The envelope as the dispatcher's reader takes it.
Expected expected_for(std::string_view text) {
  Expected out;
  auto parsed = json::parse(text);
  if (!parsed) return out;
  auto fields = json::read_or_error([&] {
    json::Fields f(parsed.value(), "struct InvokeMessage");
    return std::tuple(f.get<std::string>("cmd"), f.get<std::uint64_t>("callback"), f.get<std::uint64_t>("error"),
                      f.get<std::optional<std::string>>("__bridgeModule"));
  });
  if (!fields) return out;
  const auto& [cmd, callback, error, module] = fields.value();
  out.envelope_reads = true;
  out.callback = callback;
  out.error = error;
  if (cmd == "__initialized") return out;
  out.answered = module.has_value() || cmd.starts_with("plugin:");
  return out;
}

std::optional<std::uint64_t> answered_id(const std::string& script) {
  if (!script.starts_with(kAnswerOpening)) return std::nullopt;
  std::uint64_t id = 0;
  std::size_t at = kAnswerOpening.size();
  if (at >= script.size() || script[at] < '0' || script[at] > '9') fail("answer script without an id", script);
  while (at < script.size() && script[at] >= '0' && script[at] <= '9') id = id * 10 + static_cast<std::uint64_t>(script[at++] - '0');
  return id;
}

}  // namespace
}  // namespace quillory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillory;
  using namespace quillory::fuzz;
  std::string_view text = as_text(data, size);

  platform::HeadlessEventLoop loop;
  RunningOps running;
  SharedState state;
  state.env = fuzz_environment();
  state.scopes = std::make_shared<PathScopes>();
  FailingFactory factory;
  auto native = std::make_shared<platform::HeadlessControlledWindow>();
  auto window = std::make_shared<Window>("main", native);
  state.windows->insert(window);
  // The desktop's services are never reached: their modules only read their arguments here.
  platform::HeadlessDialogs dialogs;
  platform::HeadlessClipboard clipboard;
  platform::HeadlessNotifier notifier;
  platform::HeadlessHotKeys hot_keys;
  ShortcutRegistry shortcuts{hot_keys};
  ModuleTable modules = make_module_table(ModuleDeps{loop, state, factory, {dialogs, clipboard, notifier, shortcuts}});
  for (auto& entry : modules) entry = observed(std::move(entry), loop, running);
  Dispatcher dispatcher(loop, TaskPool::shared(), make_builtin_config(std::string(kAppUrl)), std::move(modules));

  // A document of another origin gets nothing at all.
  dispatcher.on_web_message(window, "https://other.example.test", text);
  check(native->scripts.empty() && running.count.load() == 0, "another origin's text is dropped", text);

  const Expected expected = expected_for(text);
  dispatcher.on_web_message(window, "https://app.example.test", text);
  if (!loop.run_until([&] { return running.count.load() == 0; }, std::chrono::seconds(20))) {
    fail("an operation did not finish", text);
  }
  loop.run_pending();

  std::size_t console_errors = 0;
  std::vector<std::uint64_t> answers;
  for (const auto& script : native->scripts) {
    if (script.starts_with("console.error(")) ++console_errors;
    if (auto id = answered_id(script)) answers.push_back(*id);
  }
  std::string seen = std::string(text) + "\nscripts:";
  for (const auto& script : native->scripts) seen += "\n---\n" + script.substr(0, 300);
  text = seen;
  check((console_errors == 0) == expected.envelope_reads, "refused on the console exactly when the envelope does not read",
        text);
  check(!expected.envelope_reads || console_errors == 0, "a readable envelope is not refused", text);
  check(answers.size() == (expected.answered ? 1u : 0u), "answered exactly once, or never where that is the rule", text);
  for (auto id : answers) {
    check(id == expected.callback || id == expected.error, "answered through the request's own ids", text);
  }
  return 0;
}
