// Host-side cost of the file system module's large payloads: a 10 MB "writeFile" envelope from
// text to file on disk, and a 10 MB "readFile" from disk to answer script.
#include <benchmark/benchmark.h>

#include "bench_support.hpp"

#include <stdlib.h>

#include <filesystem>

#include "bridge/answer.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "host/shared_state.hpp"
#include "services/fs/file_write.hpp"
#include "services/fs/fs_module.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory {
namespace {

using bench::pseudo_random_bytes;

constexpr std::size_t kPayload = 10'000'000;

// A folder of its own under the temporary folder, permitted in a fresh file scope.
struct Workspace {
  Workspace() {
    std::string name = (std::filesystem::temp_directory_path() / "quillory-bench-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    folder = std::filesystem::canonical(name).string();
    if (!files.add_folder(folder, true).ok()) std::abort();
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
  std::shared_ptr<PathEnvironment> env = PathEnvironment::from_process();
  PathScope files;
  std::shared_ptr<const BuiltinConfig> config = make_builtin_config("https://app.example.test/");
};

std::string write_envelope(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::string envelope = R"({"cmd":"bridge","callback":1,"error":2,"__bridgeModule":"Fs","message":{"cmd":"writeFile","path":)";
  json::append_string(envelope, path);
  envelope += R"(,"contents":)";
  json::append_bytes(envelope, bytes);
  envelope += R"(,"options":{}}})";
  return envelope;
}

void count_bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload));
}

// Everything the host does for a 10 MB "writeFile" but the thread hop: parse the envelope,
// read the operation (contents packed, no node per byte), write and rename the file, answer.
void BM_WriteFileEnvelope(benchmark::State& state) {
  Workspace workspace;
  const std::string envelope = write_envelope(workspace.folder + "/out.bin", pseudo_random_bytes(kPayload));
  auto read = fs_api::module({*workspace.env, workspace.files}).read;
  for (auto _ : state) {
    auto parsed = json::parse(envelope);
    auto operation = read(*parsed->find("message"));
    auto outcome = operation.value()(CallContext{nullptr, workspace.config});
    if (!outcome) state.SkipWithError(outcome.error().value().c_str());
    benchmark::DoNotOptimize(answer_script(1, outcome.value().text));
  }
  count_bytes(state);
}
BENCHMARK(BM_WriteFileEnvelope)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parse and read steps of the above alone.
void BM_WriteFileEnvelopeParseAndRead(benchmark::State& state) {
  Workspace workspace;
  const std::string envelope = write_envelope(workspace.folder + "/out.bin", pseudo_random_bytes(kPayload));
  auto read = fs_api::module({*workspace.env, workspace.files}).read;
  for (auto _ : state) {
    auto parsed = json::parse(envelope);
    auto operation = read(*parsed->find("message"));
    benchmark::DoNotOptimize(operation.ok());
  }
  count_bytes(state);
}
BENCHMARK(BM_WriteFileEnvelopeParseAndRead)->Unit(benchmark::kMillisecond);

// The disk step alone: the replacing write with its flush to disk.
void BM_ReplaceFile(benchmark::State& state) {
  Workspace workspace;
  const auto bytes = pseudo_random_bytes(kPayload);
  const std::string path = workspace.folder + "/out.bin";
  for (auto _ : state) {
    auto written = replace_file(path, bytes);
    if (!written) state.SkipWithError(written.error().error.value().c_str());
  }
  count_bytes(state);
}
BENCHMARK(BM_ReplaceFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 10 MB "readFile": read the file, write the byte array, build the answer script (which
// takes the JSON.parse form at this size).
void BM_ReadFileAnswerScript(benchmark::State& state) {
  Workspace workspace;
  const std::string path = workspace.folder + "/in.bin";
  if (!replace_file(path, pseudo_random_bytes(kPayload)).ok()) std::abort();
  std::string message = R"({"cmd":"readFile","path":)";
  json::append_string(message, path);
  message += "}";
  const auto parsed = json::parse(message);
  auto read = fs_api::module({*workspace.env, workspace.files}).read;
  std::size_t script_size = 0;
  for (auto _ : state) {
    auto operation = read(*parsed);
    auto outcome = operation.value()(CallContext{nullptr, workspace.config});
    if (!outcome) state.SkipWithError(outcome.error().value().c_str());
    const std::string script = answer_script(1, outcome.value().text);
    script_size = script.size();
    benchmark::DoNotOptimize(script.data());
  }
  count_bytes(state);
  state.counters["script_bytes"] = static_cast<double>(script_size);
}
BENCHMARK(BM_ReadFileAnswerScript)->Unit(benchmark::kMillisecond)->UseRealTime();

// The module's own share of the above: the file read and written as a byte array, no script.
void BM_ReadFileResultText(benchmark::State& state) {
  Workspace workspace;
  const std::string path = workspace.folder + "/in.bin";
  if (!replace_file(path, pseudo_random_bytes(kPayload)).ok()) std::abort();
  for (auto _ : state) {
    auto bytes = read_whole_file(path);
    std::string text;
    text.reserve(bytes->size() * 4 + 2);
    json::append_bytes(text, bytes.value());
    benchmark::DoNotOptimize(text.data());
  }
  count_bytes(state);
}
BENCHMARK(BM_ReadFileResultText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillory
