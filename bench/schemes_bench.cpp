// Costs of the asset scheme's own work per request: the range header, the content sniffer and
// a whole range answer from an open-ended request on a large file (open, size, head, type).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/schemes/asset_scheme.hpp"
#include "host/schemes/byte_range.hpp"
#include "host/schemes/mime_type.hpp"

namespace {

using namespace quillory::schemes;

// Times one header with the three range forms (closed, open-ended and suffix) against a
// 10,000,000-byte size.
void BM_ParseByteRanges(benchmark::State& state) {
  for (auto _ : state) {
    auto ranges = parse_byte_ranges("bytes=0-499, 1000-, -200", 10'000'000);
    benchmark::DoNotOptimize(ranges);
  }
}
BENCHMARK(BM_ParseByteRanges);

std::string png_head() {
  std::string png = "\x89PNG\r\n\x1a\n";
  // The literal holds NUL bytes, so its length of 21 is given; without it the string would stop at
  // the first NUL.
  png += std::string("\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 21);
  // Filler pads the head to kSniffBytes, so the sniffer sees a full head.
  png.resize(kSniffBytes, '\x42');
  return png;
}

void BM_TypeBinaryHead(benchmark::State& state) {
  const std::string head = png_head();
  for (auto _ : state) benchmark::DoNotOptimize(mime_type_for(head, "/p/picture"));
}
BENCHMARK(BM_TypeBinaryHead);

void BM_TypeTextHead(benchmark::State& state) {
  std::string head;
  while (head.size() < kSniffBytes) head += "name,email,joined\nAda,ada@example.org,2026-01-01\n";
  head.resize(kSniffBytes);
  for (auto _ : state) benchmark::DoNotOptimize(mime_type_for(head, "/p/members.csv"));
}
BENCHMARK(BM_TypeTextHead);

void BM_OpenEndedRangeOfLargeFile(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "quillory-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = dir + "/video.mp4";
  { std::ofstream(path, std::ios::binary) << "x"; }
  std::filesystem::resize_file(path, 10'000'000);
  SchemeRequest request;
  // The absolute path goes in with its leading slash encoded as %2F.
  request.uri = "asset://localhost/%2F" + path.substr(1);
  request.headers.emplace_back("Range", "bytes=0-");
  // The permit accepts every path, so only the serving work is timed.
  const AssetPermits permits = [](const std::filesystem::path&) { return true; };
  for (auto _ : state) {
    auto result = serve_asset(request, permits, "http://127.0.0.1:8741");
    // "bytes=0-" should give a 206 range answer; anything else marks the run as failed.
    if (!result.ok() || result->status != 206) state.SkipWithError("not a range answer");
    benchmark::DoNotOptimize(result);
  }
  // The temporary folder is removed once the loop ends.
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenEndedRangeOfLargeFile);

}  // namespace
