// The "asset" scheme's step from request URI to file path.
//
// Input: a URI (given whole when it starts with the scheme's root, else put after it).
// Invariants: a path is absolute, well-formed UTF-8 without NUL, has no "..", "." or empty
// component and no trailing "/" (but the root), and no ".." hides behind a backslash; a path
// written back as a URI names itself again.
#include <string>

#include "base/utf8.hpp"
#include "fuzz_support.hpp"
#include "host/schemes/asset_scheme.hpp"

namespace {

constexpr std::string_view kRoot = "asset://localhost/";

std::string encoded(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    const auto b = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillory;
  using namespace quillory::fuzz;
  const std::string_view input = as_text(data, size);
  const std::string uri = input.starts_with(kRoot) ? std::string(input) : std::string(kRoot) + std::string(input);
  const auto path = schemes::asset_path_from_uri(uri);
  if (!path) return 0;
  const std::string& p = *path;
  check(!p.empty() && p.front() == '/', "the path is absolute", uri);
  check(p.find('\0') == std::string::npos, "no NUL in the path", uri);
  check(utf8::is_valid(p), "the path is well-formed UTF-8", uri);
  check(p == "/" || p.back() != '/', "no trailing separator", uri);
  for (std::size_t start = 1; start <= p.size();) {
    const auto end = p.find('/', start);
    const std::string_view component = std::string_view(p).substr(start, end == std::string::npos ? end : end - start);
    if (p != "/") check(!component.empty() && component != "." && component != "..", "clean components", uri);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (std::size_t start = 0; start <= p.size();) {
    const auto end = p.find_first_of("/\\", start);
    const std::string_view component = std::string_view(p).substr(start, end == std::string::npos ? end : end - start);
    check(component != "..", "no \"..\" between either separator", uri);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const auto again = schemes::asset_path_from_uri(std::string(kRoot) + encoded(p) + "?query#fragment");
  check(again && *again == p, "the path's own URI names it again", p);
  return 0;
}
