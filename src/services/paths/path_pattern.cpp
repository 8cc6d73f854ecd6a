#include "services/paths/path_pattern.hpp"

#include "base/utf8.hpp"

namespace quillory {
namespace {

// Code points of a UTF-8 text; a byte that starts no valid sequence stands for itself as
// U+FFFD, so every text can be matched.
std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (const auto code = utf8::decode(text, at)) {
      out.push_back(*code);
    } else {
      out.push_back(U'\uFFFD');
      ++at;
    }
  }
  return out;
}

std::string syntax_error(std::size_t position, std::string_view message) {
  return "Pattern syntax error near position " + std::to_string(position) + ": " + std::string(message);
}

constexpr std::string_view kWildcards = "wildcards are either regular `*` or recursive `**`";
constexpr std::string_view kRecursive = "recursive wildcards must form a single path component";
constexpr std::string_view kRange = "invalid range pattern";

}  // namespace

bool PathPattern::is_separator(char32_t c) const {
  return c == U'/' || (syntax_.backslash_separates && c == U'\\');
}

Result<PathPattern, std::string> PathPattern::compile(std::string_view text, PatternSyntax syntax) {
  PathPattern pattern;
  pattern.text_ = std::string(text);
  pattern.syntax_ = syntax;
  const std::u32string chars = decode(text);
  const std::size_t n = chars.size();
  auto& tokens = pattern.tokens_;
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = chars[i];
    if (c == U'*') {
      const std::size_t start = i;
      while (i < n && chars[i] == U'*') ++i;
      const std::size_t count = i - start;
      if (count > 2) return syntax_error(start + 2, kWildcards);
      if (count == 1) {
        tokens.push_back(Token{TokenKind::AnyRun, 0, false, {}});
        continue;
      }
      if (start > 0 && !pattern.is_separator(chars[start - 1])) return syntax_error(start - 1, kRecursive);
      if (i == n) {
        tokens.push_back(Token{TokenKind::AnyComponents, 0, false, {}});
      } else if (pattern.is_separator(chars[i])) {
        tokens.push_back(Token{TokenKind::AnyComponentsThenSeparator, 0, false, {}});
        ++i;
      } else {
        return syntax_error(i, kRecursive);
      }
      continue;
    }
    if (c == U'?') {
      tokens.push_back(Token{TokenKind::AnyChar, 0, false, {}});
      ++i;
      continue;
    }
    if (c == U'[') {
      std::size_t first = i + 1;
      Token set{TokenKind::Set, 0, false, {}};
      if (first < n && chars[first] == U'!') {
        set.negated = true;
        ++first;
      }
      // A "]" right after the opening (or after "!") is a member, so the search starts one on.
      std::size_t close = first + 1;
      while (close < n && chars[close] != U']') ++close;
      if (close >= n) return syntax_error(i, kRange);
      for (std::size_t k = first; k < close;) {
        if (k + 2 < close && chars[k + 1] == U'-') {
          set.ranges.push_back({chars[k], chars[k + 2]});
          k += 3;
        } else {
          set.ranges.push_back({chars[k], chars[k]});
          ++k;
        }
      }
      tokens.push_back(std::move(set));
      i = close + 1;
      continue;
    }
    if (pattern.is_separator(c)) {
      tokens.push_back(Token{TokenKind::Separator, 0, false, {}});
    } else {
      tokens.push_back(Token{TokenKind::Char, c, false, {}});
    }
    ++i;
  }
  return pattern;
}

bool PathPattern::matches(std::string_view path_text) const {
  const std::u32string path = decode(path_text);
  const std::size_t n = path.size();
  // next[p]: whether the tokens after the current one match path[p..]; built from the last
  // token backwards, so matching costs tokens × characters and never backtracks.
  std::vector<std::uint8_t> next(n + 1, 0), current(n + 1, 0);
  next[n] = 1;
  for (std::size_t t = tokens_.size(); t-- > 0;) {
    const Token& token = tokens_[t];
    // For AnyComponentsThenSeparator: some run from p that ends in a separator, then the rest.
    bool tail_through_separator = false;
    for (std::size_t p = n + 1; p-- > 0;) {
      const bool more = p < n;
      const bool separator = more && is_separator(path[p]);
      bool result = false;
      switch (token.kind) {
        case TokenKind::Char: result = more && path[p] == token.c && next[p + 1]; break;
        case TokenKind::Separator: result = separator && next[p + 1]; break;
        case TokenKind::AnyChar: result = more && !separator && next[p + 1]; break;
        case TokenKind::Set: {
          if (!more || separator) break;
          bool inside = false;
          for (const auto& range : token.ranges) inside = inside || (range.first <= path[p] && path[p] <= range.last);
          result = inside != token.negated && next[p + 1];
          break;
        }
        case TokenKind::AnyRun: result = next[p] || (more && !separator && current[p + 1]); break;
        case TokenKind::AnyComponents: result = next[p] || (more && current[p + 1]); break;
        case TokenKind::AnyComponentsThenSeparator:
          if (more) tail_through_separator = (separator && next[p + 1]) || tail_through_separator;
          result = next[p] || tail_through_separator;
          break;
      }
      current[p] = result ? 1 : 0;
    }
    std::swap(next, current);
    std::fill(current.begin(), current.end(), 0);
  }
  return next[0] != 0;
}

}  // namespace quillory
