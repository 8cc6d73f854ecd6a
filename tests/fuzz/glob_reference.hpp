/*
 * glob_regex builds the expression in one left-to-right pass, adding a piece for each wildcard,
 * bracket expression or literal byte, and returns nullopt for patterns it refuses. regex_matches
 * then needs the whole text to match. PathWindows and Url also count a backslash as a separator,
 * and Url lets "*", "?" and brackets cross separators.
 */
#pragma once
// Reference matchers for the two glob languages, for short ASCII texts: each pattern is
// translated on its own into an ECMAScript regular expression, so the fuzz targets compare two
// independent readings of the grammar.
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace quillory::fuzz {

enum class GlobFlavour { Path, PathWindows, Url };

// Every byte becomes a two-digit \x escape so no pattern character can act as regex syntax; '.'
// becomes "\x2E".
inline std::string regex_char(char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto b = static_cast<unsigned char>(c);
  return std::string("\\x") + kHex[b >> 4] + kHex[b & 15];
}

// The regular expression of `pattern`, or nullopt when the pattern does not compile.
inline std::optional<std::string> glob_regex(std::string_view p, GlobFlavour flavour) {
  const bool url = flavour == GlobFlavour::Url;
  const bool backslash = flavour != GlobFlavour::Path;
  const auto is_sep = [&](char c) { return c == '/' || (backslash && c == '\\'); };
  const std::string sep = backslash ? "[/\\\\]" : "/";
  // What one "?" or one step of "*" may consume: any character for Url, otherwise anything but a
  // separator.
  const std::string one = url ? "[\\s\\S]" : (backslash ? "[^/\\\\]" : "[^/]");
  std::string out;
  const std::size_t n = p.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = p[i];
    if (c == '*') {
      const std::size_t start = i;
      while (i < n && p[i] == '*') ++i;
      const std::size_t count = i - start;
      if (count > 2) return std::nullopt;
      if (count == 1) {
        out += one + "*";
        continue;
      }
      // A double star must start the pattern or follow a separator, and must end the pattern or be
      // followed by one.
      if (start > 0 && !is_sep(p[start - 1])) return std::nullopt;
      if (i == n) {
        out += "[\\s\\S]*";
      } else if (is_sep(p[i])) {
        out += "(?:[\\s\\S]*" + sep + ")?";
        ++i;
      } else {
        return std::nullopt;
      }
      continue;
    }
    if (c == '?') {
      out += one;
      ++i;
      continue;
    }
    if (c == '[') {
      std::size_t j = i + 1;
      bool negated = false;
      if (j < n && p[j] == '!') {
        negated = true;
        ++j;
      }
      std::string members;
      const auto add = [&](char first, char last) {
        if (first > last) return;  // an empty range
        members += regex_char(first);
        if (first != last) members += "-" + regex_char(last);
      };
      if (url) {
        bool first = true, closed = false;
        while (j < n) {
          // In Url flavour a "]" right after "[" or "[!" is a member, and a "-" just before the
          // closing "]" is literal.
          if (p[j] == ']' && !first) {
            closed = true;
            break;
          }
          first = false;
          if (j + 2 < n && p[j + 1] == '-' && p[j + 2] != ']') {
            add(p[j], p[j + 2]);
            j += 3;
          } else {
            add(p[j], p[j]);
            ++j;
          }
        }
        if (!closed) return std::nullopt;
        i = j + 1;
      } else {
        // The search starts one past the first member, so "[]a]" has the members "]" and "a".
        std::size_t close = j + 1;
        while (close < n && p[close] != ']') ++close;
        if (close >= n) return std::nullopt;
        for (std::size_t k = j; k < close;) {
          if (k + 2 < close && p[k + 1] == '-') {
            add(p[k], p[k + 2]);
            k += 3;
          } else {
            add(p[k], p[k]);
            ++k;
          }
        }
        i = close + 1;
      }
      // The lookahead stops a class from matching a separator even when a range such as "[.-0]"
      // spans '/'.
      const std::string guard = url ? "" : "(?!" + sep + ")";
      if (members.empty()) {
        // With no members, because every range was reversed, a negated class matches any one
        // character allowed by the guard and a plain one can never match.
        out += negated ? guard + "[\\s\\S]" : "(?!)";
      } else {
        out += guard + (negated ? "[^" : "[") + members + "]";
      }
      continue;
    }
    out += is_sep(c) ? sep : regex_char(c);
    ++i;
  }
  return out;
}

inline bool regex_matches(const std::string& expression, std::string_view text) {
  const std::regex re(expression, std::regex::ECMAScript);
  return std::regex_match(text.begin(), text.end(), re);
}

}  // namespace quillory::fuzz
