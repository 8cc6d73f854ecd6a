/*
 * Compiles a URL glob into a flat token list and matches text against it by tracking, token by
 * token, every text position the pattern so far can end at. Both compiling and matching work on
 * Unicode code points, so error positions and "?" count code points, not bytes. `compile` builds
 * the list once; `matches` is const and keeps its state in locals.
 */
#include "services/http/url_pattern.hpp"

#include <algorithm>

#include "base/percent_decode.hpp"

namespace quillory::http {
namespace {

constexpr std::string_view kWildcards = "wildcards are either regular `*` or recursive `**`";
constexpr std::string_view kRecursive = "recursive wildcards must form a single path component";
constexpr std::string_view kRange = "invalid range pattern";

std::string syntax_error(std::size_t position, std::string_view message) {
  return "Pattern syntax error near position " + std::to_string(position) + ": " + std::string(message);
}

bool is_separator(char32_t c) { return c == U'/' || c == U'\\'; }

// Code points of UTF-8 text; ill-formed bytes become U+FFFD first.
std::u32string code_points(std::string_view text) {
  // After this conversion the text is well-formed UTF-8, so every lead byte is followed by its
  // full count of continuation bytes and the loop never reads past the end.
  const std::string valid = schemes::utf8_lossy(text);
  std::u32string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    const auto lead = static_cast<unsigned char>(valid[i]);
    // The lead byte decides the sequence length: below 0x80 one byte, below 0xE0 two, below 0xF0
    // three, otherwise four.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
    out.push_back(c);
    i += length;
  }
  return out;
}

}  // namespace

Result<UrlPattern, std::string> UrlPattern::compile(std::string_view text) {
  UrlPattern pattern;
  pattern.text_ = std::string(text);
  const std::u32string chars = code_points(text);
  const std::size_t n = chars.size();
  auto& tokens = pattern.tokens_;
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = chars[i];
    if (c == U'*') {
      const std::size_t start = i;
      while (i < n && chars[i] == U'*') ++i;
      const std::size_t count = i - start;
      // More than two stars fail at the third one, for example "a***" fails at position 3.
      if (count > 2) return syntax_error(start + 2, kWildcards);
      if (count == 1) {
        tokens.push_back(Token{Kind::AnyRun, 0, false, {}});
        continue;
      }
      // A "**" must start the pattern or follow a separator; "a**" fails at the position of "a".
      if (start > 0 && !is_separator(chars[start - 1])) return syntax_error(start - 1, kRecursive);
      // At the end of the pattern "**" takes everything left; followed by a separator it matches
      // whole segments; followed by anything else it fails at that character.
      if (i == n) {
        tokens.push_back(Token{Kind::AnyRest, 0, false, {}});
      } else if (is_separator(chars[i])) {
        tokens.push_back(Token{Kind::AnySegments, 0, false, {}});
        ++i;  // the separator after "**" belongs to the segments it matches
      } else {
        return syntax_error(i, kRecursive);
      }
      continue;
    }
    if (c == U'?') {
      tokens.push_back(Token{Kind::AnyChar, 0, false, {}});
      ++i;
      continue;
    }
    if (c == U'[') {
      Token set{Kind::Set, 0, false, {}};
      std::size_t j = i + 1;
      // "!" directly after "[" negates the set.
      if (j < n && chars[j] == U'!') {
        set.negated = true;
        ++j;
      }
      // A "]" in first place is a member; so is a "-" in first or last place.
      bool first = true;
      bool closed = false;
      while (j < n) {
        if (chars[j] == U']' && !first) {
          closed = true;
          break;
        }
        first = false;
        // A range needs a "-" followed by something other than "]", so "[a-]" holds the members
        // "a" and "-"; a range whose first end is above its last matches nothing.
        if (j + 2 < n && chars[j + 1] == U'-' && chars[j + 2] != U']') {
          set.ranges.push_back({chars[j], chars[j + 2]});
          j += 3;
        } else {
          set.ranges.push_back({chars[j], chars[j]});
          ++j;
        }
      }
      // An unclosed set fails at the position of its "["; "[]" is unclosed too, since its "]"
      // counts as a member.
      if (!closed) return syntax_error(i, kRange);
      tokens.push_back(std::move(set));
      // Continues after the closing "]".
      i = j + 1;
      continue;
    }
    tokens.push_back(Token{Kind::Char, c, false, {}});
    ++i;
  }
  return pattern;
}

// Only the tokens that consume exactly one character are decided here; the star kinds are handled
// in `matches`.
bool UrlPattern::token_matches(const Token& token, char32_t c) {
  switch (token.kind) {
    case Kind::Char:
      // Either separator in the pattern stands for both, as in the path patterns.
      return token.c == c || (is_separator(token.c) && is_separator(c));
    case Kind::AnyChar: return true;
    case Kind::Set: {
      bool member = false;
      for (const auto& range : token.ranges) member = member || (range.first <= c && c <= range.last);
      // Membership in any range, inverted for a negated set.
      return member != token.negated;
    }
    // The star kinds never reach here, so false is never used for them.
    default: return false;
  }
}

// Works like a nondeterministic automaton over the tokens: each token maps the set of reachable
// end positions to a new one, costing tokens × characters steps with no backtracking.
bool UrlPattern::matches(std::string_view url) const {
  const std::u32string chars = code_points(url);
  const std::size_t n = chars.size();
  // reachable[k]: the text position k can be the end of what the tokens so far matched.
  std::vector<char> reachable(n + 1, 0);
  // Before any token only the empty prefix is matched, so an empty pattern matches only empty
  // text.
  reachable[0] = 1;
  std::vector<char> next(n + 1, 0);
  for (const Token& token : tokens_) {
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    switch (token.kind) {
      case Kind::AnyRun:
      // Any position at or after a reachable one becomes reachable, crossing separators; "?" and
      // "*" alike span "/".
      case Kind::AnyRest: {
        bool from = false;
        for (std::size_t k = 0; k <= n; ++k) {
          from = from || reachable[k];
          next[k] = from;
        }
        break;
      }
      case Kind::AnySegments: {
        // Zero or more whole segments: stay, or end right after any later separator.
        bool from = false;
        for (std::size_t k = 0; k <= n; ++k) {
          next[k] = reachable[k] || (from && k > 0 && is_separator(chars[k - 1]));
          from = from || reachable[k];
        }
        break;
      }
      default:
        for (std::size_t k = 0; k < n; ++k) {
          if (reachable[k] && token_matches(token, chars[k])) next[k + 1] = 1;
        }
        break;
    }
    for (const char r : next) any = any || r;
    // Stops as soon as no position is reachable, since no later token could reach any.
    if (!any) return false;
    reachable.swap(next);
  }
  // The match must cover the whole text, so only the final position counts.
  return reachable[n];
}

}  // namespace quillory::http
