// The glob language of the URL scope.
//
// Input: "pattern\nurl". Invariants: a short ASCII pattern matches exactly what its
// translation into a regular expression matches and compiles exactly when that translation
// exists; a pattern without wildcard characters matches its own text; "**" matches anything.
#include <string>

#include "fuzz_support.hpp"
#include "glob_reference.hpp"
#include "services/http/url_pattern.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillory;
  using namespace quillory::fuzz;
  const auto [pattern_text, url] = split_once(as_text(data, size));
  auto pattern = http::UrlPattern::compile(pattern_text);
  const bool small = pattern_text.size() <= 24 && url.size() <= 32 &&
                     std::count(pattern_text.begin(), pattern_text.end(), '*') <= 4 && is_ascii(pattern_text) &&
                     is_ascii(url);
  static const auto anything = http::UrlPattern::compile("**");
  check(anything.ok() && anything.value().matches(url), "\"**\" matches anything", url);
  if (!pattern) {
    check(pattern.error().starts_with("Pattern syntax error near position "), "compile errors say where",
          pattern.error());
    if (small) check(!glob_regex(pattern_text, GlobFlavour::Url), "refused, though the reference reads it", pattern_text);
    return 0;
  }
  const bool matched = pattern.value().matches(url);
  if (pattern_text.find_first_of("*?[") == std::string_view::npos) {
    check(pattern.value().matches(pattern_text), "a plain pattern matches its own text", pattern_text);
  }
  if (!small) return 0;
  const auto expression = glob_regex(pattern_text, GlobFlavour::Url);
  check(expression.has_value(), "compiled, though the reference refuses it", pattern_text);
  check(matched == regex_matches(*expression, url), "matches as the reference does",
        std::string(pattern_text) + " ~ " + std::string(url) + " (" + *expression + ")");
  return 0;
}
