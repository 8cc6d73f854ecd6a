// Host-side cost of requests: a small module call from message text to answer script, and
// 10 MB byte arrays in both directions.
#include <benchmark/benchmark.h>

#include "bench_support.hpp"

#include "bridge/answer.hpp"
#include "bridge/dispatcher.hpp"
#include "json/parse.hpp"
#include "json/read.hpp"
#include "json/write.hpp"
#include "platform/headless/headless.hpp"
#include "platform/headless/headless_desktop.hpp"
#include "platform/headless/headless_hot_keys.hpp"
#include "services/app/app_module.hpp"
#include "host/module_table.hpp"

namespace quillory {
namespace {

using bench::pseudo_random_bytes;

// Both ids are above 2^31, so the callback read as std::uint64_t must keep values that a signed
// 32-bit integer cannot hold.
constexpr std::string_view kSmallCall =
    R"({"cmd":"bridge","callback":3141592653,"error":2718281828,"__bridgeModule":"App","message":{"cmd":"getAppName"}})";

// Everything the UI thread and one task do for a small call, without the thread hop.
void BM_SmallCallHostWork(benchmark::State& state) {
  // The config and the module's read function are made once, outside the loop, so only the
  // per-call work is timed.
  auto config = make_builtin_config("https://app.example.test/");
  auto read = app::module().read;
  for (auto _ : state) {
    auto envelope = json::parse(kSmallCall);
    const json::Fields fields(*envelope, "struct InvokeMessage");
    const auto callback = fields.get<std::uint64_t>("callback");
    // value() assumes the message reads into an operation; the operation is then called like a
    // function.
    auto operation = read(*envelope->find("message"));
    auto outcome = operation.value()(CallContext{nullptr, config});
    // DoNotOptimize keeps the answer script from being discarded, so its construction stays in the
    // timing.
    benchmark::DoNotOptimize(answer_script(callback, outcome.value().text));
  }
}
BENCHMARK(BM_SmallCallHostWork);

// The same call through the dispatcher, the task pool and the UI thread's queue.
void BM_SmallCallThroughDispatcher(benchmark::State& state) {
  platform::HeadlessEventLoop loop;
  auto config = make_builtin_config("https://app.example.test/");
  auto native = std::make_shared<platform::HeadlessWindow>();
  auto window = std::make_shared<Window>("main", native);
  SharedState shared;
  shared.env = PathEnvironment::process();
  shared.scopes = std::make_shared<PathScopes>();
  // Any request to open a window fails with CreateWindow; the small call does not open one.
  struct NoWindows final : WindowFactory {
    Result<WindowHandle> create_window(const WindowHandle&, const WindowConfig&) override {
      return Error(ErrorKind::CreateWindow);
    }
  } no_windows;
  platform::HeadlessDialogs dialogs;
  platform::HeadlessClipboard clipboard;
  platform::HeadlessNotifier notifier;
  platform::HeadlessHotKeys hot_keys;
  ShortcutRegistry shortcuts(hot_keys);
  Dispatcher dispatcher(loop, TaskPool::shared(), config,
                        make_module_table(ModuleDeps{loop, shared, no_windows, {dialogs, clipboard, notifier, shortcuts}}));
  for (auto _ : state) {
    // handle_request returns before the answer exists, because the work goes through the task pool
    // and comes back through the loop.
    dispatcher.handle_request(window, kSmallCall);
    // Runs the loop until the headless window has received the answer script.
    loop.run_until([&] { return !native->scripts.empty(); });
    // Clearing the scripts makes the next iteration wait for its own answer; without it run_until
    // would return at once.
    native->scripts.clear();
  }
}
// Real time is used because the work runs on pool threads, which the main thread's CPU time would
// not include.
BENCHMARK(BM_SmallCallThroughDispatcher)->UseRealTime();

// A "writeFile"-shaped envelope of 10 MB of contents, read into bytes.
void BM_ByteArrayEnvelopeToBytes(benchmark::State& state) {
  const auto bytes = pseudo_random_bytes(10'000'000);
  std::string envelope =
      R"({"cmd":"bridge","callback":1,"error":2,"__bridgeModule":"Fs","message":{"cmd":"writeFile","path":"out.bin","contents":)";
  json::append_bytes(envelope, bytes);
  // Closes the empty options object, then the message, then the envelope.
  envelope += R"(,"options":{}}})";
  for (auto _ : state) {
    auto parsed = json::parse(envelope);
    auto contents = json::read_as<std::vector<std::uint8_t>>(*parsed->find("message")->find("contents"));
    benchmark::DoNotOptimize(contents.data());
  }
  // Counts payload bytes, not envelope text, so throughput compares with the other byte
  // benchmarks.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  // kIsRate divides by elapsed seconds and kInvert flips it, giving seconds per payload byte;
  // 10,000,000 bytes in 0.05 s shows as 5n.
  state.counters["ns_per_byte"] = benchmark::Counter(static_cast<double>(state.iterations() * bytes.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The envelope's size in millions of characters, set beside the 10 MB payload.
  state.counters["envelope_MB"] = static_cast<double>(envelope.size()) / 1e6;
}
BENCHMARK(BM_ByteArrayEnvelopeToBytes)->Unit(benchmark::kMillisecond);

// A 10 MB byte-array result written into its answer script.
void BM_BytesToAnswerScript(benchmark::State& state) {
  const auto bytes = pseudo_random_bytes(10'000'000);
  for (auto _ : state) {
    // A fresh string each iteration keeps its allocation and growth inside the timing.
    std::string json;
    json::append_bytes(json, bytes);
    benchmark::DoNotOptimize(answer_script(1, json));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["ns_per_byte"] = benchmark::Counter(static_cast<double>(state.iterations() * bytes.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BytesToAnswerScript)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillory
