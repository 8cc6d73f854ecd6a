#pragma once
// The path pattern language of the path scopes: "?", "*", "**" as whole components, bracket
// sets, no escape character, whole-path matching, case-sensitive. "*", "?" and sets never
// cross a separator.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace quillory {

struct PatternSyntax {
  // With Windows rules a backslash and a slash in a pattern each match either separator; with
  // POSIX rules only "/" separates and a backslash is an ordinary character.
  bool backslash_separates = false;
};

class PathPattern {
 public:
  // Compiles `text`; fails with "Pattern syntax error near position <n>: <message>".
  static Result<PathPattern, std::string> compile(std::string_view text, PatternSyntax syntax = {});

  bool matches(std::string_view path) const;
  const std::string& text() const { return text_; }

  friend bool operator<(const PathPattern& a, const PathPattern& b) { return a.text_ < b.text_; }
  friend bool operator==(const PathPattern& a, const PathPattern& b) { return a.text_ == b.text_; }

  enum class TokenKind { Char, Separator, AnyChar, AnyRun, AnyComponents, AnyComponentsThenSeparator, Set };
  struct Range {
    char32_t first, last;
  };
  struct Token {
    TokenKind kind;
    char32_t c = 0;             // Char
    bool negated = false;       // Set
    std::vector<Range> ranges;  // Set
  };

 private:
  PathPattern() = default;
  bool is_separator(char32_t c) const;

  std::string text_;
  PatternSyntax syntax_;
  std::vector<Token> tokens_;
};

}  // namespace quillory
