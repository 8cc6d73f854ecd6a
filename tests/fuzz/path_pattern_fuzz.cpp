// The path pattern compiler and matcher of the path scopes.
//
// Input: a flags byte (bit 0: Windows separators), then "pattern\npath". Invariants: a short
// ASCII pattern matches exactly what its translation into a regular expression matches and
// compiles exactly when that translation exists; a pattern without wildcard characters matches
// its own text; errors name a position inside the pattern.
#include <string>

#include "fuzz_support.hpp"
#include "glob_reference.hpp"
#include "services/paths/path_pattern.hpp"

namespace {

std::size_t count_of(std::string_view text, char c) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), c)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillory;
  using namespace quillory::fuzz;
  if (size == 0) return 0;
  const bool windows = (data[0] & 1) != 0;
  const auto [pattern_text, path] = split_once(as_text(data + 1, size - 1));
  const PatternSyntax syntax{.backslash_separates = windows};

  auto pattern = PathPattern::compile(pattern_text, syntax);
  const bool small = pattern_text.size() <= 24 && path.size() <= 32 && count_of(pattern_text, '*') <= 4 &&
                     is_ascii(pattern_text) && is_ascii(path);
  if (!pattern) {
    constexpr std::string_view prefix = "Pattern syntax error near position ";
    check(pattern.error().starts_with(prefix), "compile errors say where", pattern.error());
    const std::size_t position = std::stoul(pattern.error().substr(prefix.size()));
    check(position <= pattern_text.size(), "the error's position lies in the pattern", pattern.error());
    if (small) {
      check(!glob_regex(pattern_text, windows ? GlobFlavour::PathWindows : GlobFlavour::Path),
            "refused, though the reference reads it", pattern_text);
    }
    return 0;
  }
  check(pattern.value().text() == pattern_text, "the pattern keeps its text");
  const bool matched = pattern.value().matches(path);
  if (pattern_text.find_first_of("*?[") == std::string_view::npos) {
    check(pattern.value().matches(pattern_text), "a plain pattern matches its own text", pattern_text);
  }
  if (!small) return 0;
  const auto expression = glob_regex(pattern_text, windows ? GlobFlavour::PathWindows : GlobFlavour::Path);
  check(expression.has_value(), "compiled, though the reference refuses it", pattern_text);
  check(matched == regex_matches(*expression, path), "matches as the reference does",
        std::string(pattern_text) + " ~ " + std::string(path) + " (" + *expression + ")");
  return 0;
}
