#pragma once
// The glob language of the URL scope. Unlike path patterns, "?", "*" and bracket sets cross
// separators here, so "https://example.com/*" covers every URL under that origin, query
// included. "**" must still form a whole segment; "/" and "\" are its separators.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace quillory::http {

class UrlPattern {
 public:
  // Compiles `text`; fails with "Pattern syntax error near position <n>: <message>".
  static Result<UrlPattern, std::string> compile(std::string_view text);

  // Case-sensitive, whole-text match.
  bool matches(std::string_view url) const;
  const std::string& text() const { return text_; }

 private:
  enum class Kind { Char, AnyChar, AnyRun, AnySegments, AnyRest, Set };
  struct Range {
    char32_t first, last;
  };
  struct Token {
    Kind kind;
    char32_t c = 0;             // Char
    bool negated = false;       // Set
    std::vector<Range> ranges;  // Set
  };

  UrlPattern() = default;
  static bool token_matches(const Token& token, char32_t c);

  std::string text_;
  std::vector<Token> tokens_;
};

}  // namespace quillory::http
