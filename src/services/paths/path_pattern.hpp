#pragma once
// The path pattern language of the path scopes: "?", "*", "**" as whole components, bracket
// sets, no escape character, whole-path matching, case-sensitive. "*", "?" and sets never
// cross a separator.
#include <cstdint>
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

// Since nothing but "**" crosses a separator, a pattern is kept as components: groups of
// component patterns that each match exactly one path component, with "**" between the groups,
// and each component pattern as pieces between its "*". Both levels then match greedily (the
// leftmost place of each floating piece or group is the best one), which keeps compiling and
// matching linear in the pattern and the path instead of their product.
class PathPattern {
 public:
  // Compiles `text`; fails with "Pattern syntax error near position <n>: <message>".
  static Result<PathPattern, std::string> compile(std::string_view text, PatternSyntax syntax = {});

  bool matches(std::string_view path) const;
  const std::string& text() const { return text_; }

  friend bool operator<(const PathPattern& a, const PathPattern& b) { return a.text_ < b.text_; }
  friend bool operator==(const PathPattern& a, const PathPattern& b) { return a.text_ == b.text_; }

 private:
  enum class AtomKind : std::uint8_t { Char, AnyChar, Set };
  // One character of a component pattern; `value` is the code point of a Char and the index
  // into `sets_` of a Set.
  struct Atom {
    AtomKind kind;
    char32_t value;
  };
  struct Range {
    char32_t first, last;
  };
  struct Set {
    std::uint32_t first_range, range_count;
    bool negated;
  };
  // Atoms between two "*" of one component pattern; a literal piece holds Chars only.
  struct Piece {
    std::uint32_t first_atom, atom_count;
    bool literal;
  };
  // One component pattern: its pieces, one more than it has "*".
  struct Glob {
    std::uint32_t first_piece, piece_count;
  };
  // Component patterns between two "**": they match that many consecutive path components.
  struct Group {
    std::uint32_t first_glob, glob_count;
    bool literal;  // every component pattern is plain text
  };
  struct Span {
    std::uint32_t begin, end;
  };

  PathPattern() = default;
  bool is_separator(char32_t c) const;
  void add_literal_shifts();
  bool atom_matches(const Atom& atom, char32_t c) const;
  bool piece_matches_at(const Piece& piece, std::u32string_view text, std::size_t at) const;
  std::size_t find_piece(const Piece& piece, std::u32string_view text) const;
  std::size_t find_wildcard_piece(const Piece& piece, std::u32string_view text) const;
  bool glob_matches(const Glob& glob, std::u32string_view component) const;
  bool glob_is_text(const Glob& glob, std::u32string_view component) const;
  bool group_matches_at(const Group& group, std::u32string_view path, const std::vector<Span>& components,
                        std::size_t at) const;
  std::size_t find_literal_group(const Group& group, std::u32string_view path, const std::vector<Span>& components,
                                 std::size_t from, std::size_t end) const;

  std::string text_;
  PatternSyntax syntax_;
  std::vector<Atom> atoms_;
  // For the atoms of literal pieces: the failure function of a linear-time substring search.
  std::vector<std::uint32_t> shifts_;
  // The same over the component patterns of literal groups, which are searched among the path's
  // components in the same way.
  std::vector<std::uint32_t> glob_shifts_;
  std::vector<Range> ranges_;
  std::vector<Set> sets_;
  std::vector<Piece> pieces_;
  std::vector<Glob> globs_;
  // More than one group means a "**" between each two of them.
  std::vector<Group> groups_;
};

}  // namespace quillory
