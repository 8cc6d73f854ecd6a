/*
 * Compiles a glob over path components and matches paths against it. The pattern becomes nested
 * index ranges: atoms (a character, `?`, or a `[...]` set) form pieces split by `*`, pieces form a
 * component pattern (glob), and globs form groups split by `**`. Matching splits the path into
 * components, pins the first group to the start and the last to the end, and places each group
 * between at its leftmost fit. Literal pieces and all-text groups are found with border tables;
 * other pieces are found with a bit-parallel scan.
 */
#include "services/paths/path_pattern.hpp"

#include <algorithm>
#include <unordered_map>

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
      // One bad byte gives one code point, so an invalid byte in the path equals one in the
      // pattern, and both equal a real U+FFFD.
      out.push_back(U'\uFFFD');
      ++at;
    }
  }
  return out;
}

// Positions count code points of the decoded pattern, not bytes.
std::string syntax_error(std::size_t position, std::string_view message) {
  return "Pattern syntax error near position " + std::to_string(position) + ": " + std::string(message);
}

constexpr std::string_view kWildcards = "wildcards are either regular `*` or recursive `**`";
constexpr std::string_view kRecursive = "recursive wildcards must form a single path component";
constexpr std::string_view kRange = "invalid range pattern";

std::uint32_t to_u32(std::size_t n) { return static_cast<std::uint32_t>(n); }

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
  auto& atoms = pattern.atoms_;
  auto& pieces = pattern.pieces_;
  auto& globs = pattern.globs_;
  auto& groups = pattern.groups_;
  atoms.reserve(n);

  // The first atom, piece and component pattern of the ones still open.
  std::uint32_t piece_start = 0, glob_start = 0, group_start = 0;
  // Stays true while the open piece holds only plain characters. A `?` or a set clears it, which
  // later selects the bit-parallel search instead of the border search.
  bool piece_literal = true;
  // A piece may be empty, as the one before the `*` in `*.txt`, and an empty piece counts as
  // literal.
  const auto close_piece = [&] {
    pieces.push_back(Piece{piece_start, to_u32(atoms.size()) - piece_start, piece_literal});
    piece_start = to_u32(atoms.size());
    piece_literal = true;
  };
  const auto close_glob = [&] {
    close_piece();
    globs.push_back(Glob{glob_start, to_u32(pieces.size()) - glob_start});
    glob_start = to_u32(pieces.size());
  };
  // close_group does not close a glob itself. It runs right after a separator or close_glob, so a
  // group spans only finished globs, and its literal flag is set later by add_literal_shifts.
  const auto close_group = [&] {
    groups.push_back(Group{group_start, to_u32(globs.size()) - group_start, false});
    group_start = to_u32(globs.size());
  };

  bool ends_in_any_components = false;
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = chars[i];
    if (c == U'*') {
      const std::size_t start = i;
      while (i < n && chars[i] == U'*') ++i;
      const std::size_t count = i - start;
      // Three or more stars are refused, with the position of the third: `a***` reports position
      // 3.
      if (count > 2) return syntax_error(start + 2, kWildcards);
      if (count == 1) {
        close_piece();
        continue;
      }
      if (start > 0 && !pattern.is_separator(chars[start - 1])) return syntax_error(start - 1, kRecursive);
      if (i < n && !pattern.is_separator(chars[i])) return syntax_error(i, kRecursive);
      // "**" stands where a component pattern would begin, so nothing of one is open here.
      close_group();
      if (i == n) {
        // A final "**" takes the rest of the path: any components, then one more of any text.
        pieces.push_back(Piece{piece_start, 0, true});
        pieces.push_back(Piece{piece_start, 0, true});
        globs.push_back(Glob{glob_start, 2});
        close_group();
        // This flag skips the closing at the end of the text, because the last group is already
        // closed.
        ends_in_any_components = true;
      } else {
        ++i;  // the separator belongs to the components that "**" matches
      }
      continue;
    }
    if (c == U'?') {
      atoms.push_back(Atom{AtomKind::AnyChar, 0});
      piece_literal = false;
      ++i;
      continue;
    }
    if (c == U'[') {
      std::size_t first = i + 1;
      bool negated = false;
      if (first < n && chars[first] == U'!') {
        negated = true;
        ++first;
      }
      // A "]" right after the opening (or after "!") is a member, so the search starts one on.
      std::size_t close = first + 1;
      while (close < n && chars[close] != U']') ++close;
      // A `[` with no `]` after its first member fails at the `[`, as in `[abc`. `[]` at the end
      // fails as well, because a `]` right after the opening is a member.
      if (close >= n) return syntax_error(i, kRange);
      const auto first_range = to_u32(pattern.ranges_.size());
      for (std::size_t k = first; k < close;) {
        // `a-z` becomes one range. A `-` with no member after it, as in `[a-]`, is a member by
        // itself.
        if (k + 2 < close && chars[k + 1] == U'-') {
          pattern.ranges_.push_back({chars[k], chars[k + 2]});
          k += 3;
        } else {
          pattern.ranges_.push_back({chars[k], chars[k]});
          ++k;
        }
      }
      pattern.sets_.push_back(Set{first_range, to_u32(pattern.ranges_.size()) - first_range, negated});
      // The atom's value holds the index of its set.
      atoms.push_back(Atom{AtomKind::Set, to_u32(pattern.sets_.size() - 1)});
      piece_literal = false;
      i = close + 1;
      continue;
    }
    // Outside a set, every other character, `]` and `!` included, is a plain atom.
    if (pattern.is_separator(c)) {
      close_glob();
    } else {
      atoms.push_back(Atom{AtomKind::Char, c});
    }
    ++i;
  }
  if (!ends_in_any_components) {
    close_glob();
    close_group();
  }
  // Runs last, when all atom, piece and glob indices are final.
  pattern.add_literal_shifts();
  return pattern;
}

void PathPattern::add_literal_shifts() {
  // shift[j]: length of the longest proper border of the first j + 1 items.
  const auto fill = [](std::uint32_t* shift, std::uint32_t count, auto&& same) {
    std::uint32_t k = 0;
    for (std::uint32_t j = 1; j < count; ++j) {
      while (k > 0 && !same(j, k)) k = shift[k - 1];
      if (same(j, k)) ++k;
      shift[j] = k;
    }
  };
  // Table entries for wildcard or single-atom pieces stay zero and are never read. The atoms
  // `abab` get borders 0, 0, 1, 2.
  shifts_.assign(atoms_.size(), 0);
  for (const Piece& piece : pieces_) {
    if (!piece.literal || piece.atom_count < 2) continue;
    const Atom* a = &atoms_[piece.first_atom];
    fill(&shifts_[piece.first_atom], piece.atom_count, [&](std::uint32_t x, std::uint32_t y) { return a[x].value == a[y].value; });
  }
  glob_shifts_.assign(globs_.size(), 0);
  // A glob counts as text when it has a single literal piece, that is, no `*`, `?` or set.
  const auto is_text = [&](const Glob& glob) { return glob.piece_count == 1 && pieces_[glob.first_piece].literal; };
  for (Group& group : groups_) {
    const Glob* g = &globs_[group.first_glob];
    // This sets every group's literal flag; close_group stored false for each one.
    group.literal = std::all_of(g, g + group.glob_count, is_text);
    if (!group.literal || group.glob_count < 2) continue;
    const auto same = [&](std::uint32_t x, std::uint32_t y) {
      const Piece& px = pieces_[g[x].first_piece];
      const Piece& py = pieces_[g[y].first_piece];
      return px.atom_count == py.atom_count &&
             std::equal(atoms_.begin() + px.first_atom, atoms_.begin() + px.first_atom + px.atom_count,
                        atoms_.begin() + py.first_atom, [](const Atom& a, const Atom& b) { return a.value == b.value; });
    };
    fill(&glob_shifts_[group.first_glob], group.glob_count, same);
  }
}

// A character inside any range, both ends included, is a member, and negation flips the result.
bool PathPattern::atom_matches(const Atom& atom, char32_t c) const {
  switch (atom.kind) {
    case AtomKind::Char: return atom.value == c;
    case AtomKind::AnyChar: return true;
    case AtomKind::Set: {
      const Set& set = sets_[atom.value];
      bool inside = false;
      for (std::uint32_t r = set.first_range; r < set.first_range + set.range_count && !inside; ++r) {
        inside = ranges_[r].first <= c && c <= ranges_[r].last;
      }
      return inside != set.negated;
    }
  }
  return false;
}

// Callers ensure that at + atom_count does not pass the end of `text`; this loop does no bounds
// check.
bool PathPattern::piece_matches_at(const Piece& piece, std::u32string_view text, std::size_t at) const {
  for (std::uint32_t j = 0; j < piece.atom_count; ++j) {
    if (!atom_matches(atoms_[piece.first_atom + j], text[at + j])) return false;
  }
  return true;
}

// The leftmost place of `piece` in `text`, or npos.
std::size_t PathPattern::find_piece(const Piece& piece, std::u32string_view text) const {
  const std::size_t m = piece.atom_count;
  // An empty piece is found at once, at 0.
  if (m == 0) return 0;
  if (m > text.size()) return std::u32string_view::npos;
  if (piece.literal) {
    const Atom* a = &atoms_[piece.first_atom];
    const std::uint32_t* shift = &shifts_[piece.first_atom];
    std::size_t k = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      while (k > 0 && a[k].value != text[at]) k = shift[k - 1];
      if (a[k].value == text[at]) ++k;
      if (k == m) return at + 1 - m;
    }
    return std::u32string_view::npos;
  }
  return find_wildcard_piece(piece, text);
}

// Shift-And: bit j of `state` says the piece's first j + 1 atoms match the text ending here, so
// each character costs one pass over the piece's bits rather than one over its atoms per place.
std::size_t PathPattern::find_wildcard_piece(const Piece& piece, std::u32string_view text) const {
  const std::size_t m = piece.atom_count;
  // One bit per atom in 64-bit words: 70 atoms take two words, and the final atom is bit 5 of the
  // second word.
  const std::size_t words = (m + 63) / 64;
  // The atoms each character matches, made when the character first turns up.
  std::unordered_map<char32_t, std::vector<std::uint64_t>> masks;
  const auto mask_of = [&](char32_t c) -> const std::vector<std::uint64_t>& {
    auto [it, added] = masks.try_emplace(c);
    if (added) {
      it->second.assign(words, 0);
      for (std::size_t j = 0; j < m; ++j) {
        if (atom_matches(atoms_[piece.first_atom + j], c)) it->second[j / 64] |= std::uint64_t{1} << (j % 64);
      }
    }
    return it->second;
  };
  std::vector<std::uint64_t> state(words, 0);
  const std::uint64_t last_bit = std::uint64_t{1} << ((m - 1) % 64);
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto& mask = mask_of(text[at]);
    std::uint64_t carry = 1;  // a match may start at every place
    for (std::size_t w = 0; w < words; ++w) {
      // The top bit of each word moves into bit 0 of the next, as in a shift of one long integer.
      const std::uint64_t next_carry = state[w] >> 63;
      state[w] = ((state[w] << 1) | carry) & mask[w];
      carry = next_carry;
    }
    // A set bit for the final atom means a match ends here and began m − 1 places earlier.
    if (state[words - 1] & last_bit) return at + 1 - m;
  }
  return std::u32string_view::npos;
}

bool PathPattern::glob_matches(const Glob& glob, std::u32string_view component) const {
  const Piece* pieces = &pieces_[glob.first_piece];
  const std::size_t last = glob.piece_count - 1;
  // A glob without `*` needs a component of exactly the piece's length.
  if (last == 0) return pieces[0].atom_count == component.size() && piece_matches_at(pieces[0], component, 0);
  const std::size_t head = pieces[0].atom_count;
  const std::size_t tail = pieces[last].atom_count;
  // The head and tail may not overlap: `ab*ba` needs at least four characters, so `aba` fails.
  if (head + tail > component.size()) return false;
  if (!piece_matches_at(pieces[0], component, 0)) return false;
  if (!piece_matches_at(pieces[last], component, component.size() - tail)) return false;
  std::u32string_view middle = component.substr(head, component.size() - head - tail);
  // Each middle piece takes its leftmost place after the one before, because a later place would
  // only leave less room for the rest. For `a*b*c` on `axbyc`, the middle is `xby`, `b` is found
  // at 1, and `y` remains.
  for (std::size_t p = 1; p < last; ++p) {
    const std::size_t at = find_piece(pieces[p], middle);
    if (at == std::u32string_view::npos) return false;
    middle.remove_prefix(at + pieces[p].atom_count);
  }
  return true;
}

// Reads only the first piece, which is the whole glob in a literal group.
bool PathPattern::glob_is_text(const Glob& glob, std::u32string_view component) const {
  const Piece& piece = pieces_[glob.first_piece];
  return piece.atom_count == component.size() && piece_matches_at(piece, component, 0);
}

// The leftmost place in components [from, end) of a group of plain component texts, or npos:
// the same linear search as for literal pieces, a component standing for a character.
std::size_t PathPattern::find_literal_group(const Group& group, std::u32string_view path,
                                            const std::vector<Span>& components, std::size_t from,
                                            std::size_t end) const {
  const std::size_t m = group.glob_count;
  if (m == 0) return from;
  const Glob* g = &globs_[group.first_glob];
  const std::uint32_t* shift = &glob_shifts_[group.first_glob];
  const auto component = [&](std::size_t c) {
    return path.substr(components[c].begin, components[c].end - components[c].begin);
  };
  std::size_t k = 0;
  for (std::size_t c = from; c < end; ++c) {
    const auto text = component(c);
    while (k > 0 && !glob_is_text(g[k], text)) k = shift[k - 1];
    if (glob_is_text(g[k], text)) ++k;
    // Returns the index of the group's first component.
    if (k == m) return c + 1 - m;
  }
  return std::u32string_view::npos;
}

// Callers keep at + glob_count within the component count.
bool PathPattern::group_matches_at(const Group& group, std::u32string_view path, const std::vector<Span>& components,
                                   std::size_t at) const {
  for (std::uint32_t g = 0; g < group.glob_count; ++g) {
    const Span span = components[at + g];
    if (!glob_matches(globs_[group.first_glob + g], path.substr(span.begin, span.end - span.begin))) return false;
  }
  return true;
}

bool PathPattern::matches(std::string_view path_text) const {
  const std::u32string path = decode(path_text);
  std::vector<Span> components;
  std::uint32_t begin = 0;
  // Every separator ends a component, so `a//b` has an empty middle component, `/a` starts with an
  // empty one, and an empty path is one empty component.
  for (std::size_t p = 0; p < path.size(); ++p) {
    if (!is_separator(path[p])) continue;
    components.push_back(Span{begin, to_u32(p)});
    begin = to_u32(p + 1);
  }
  components.push_back(Span{begin, to_u32(path.size())});

  const std::size_t count = components.size();
  // compile always leaves at least one group, so front() has an element.
  const Group& first = groups_.front();
  // Without `**`, the pattern must match the components one for one.
  if (groups_.size() == 1) return first.glob_count == count && group_matches_at(first, path, components, 0);

  // The first group holds the start, the last the end, and each group between takes its
  // leftmost place after the one before: any later place leaves the rest less room.
  const Group& last = groups_.back();
  // The first and last groups may not share components.
  if (first.glob_count + last.glob_count > count) return false;
  if (!group_matches_at(first, path, components, 0)) return false;
  if (!group_matches_at(last, path, components, count - last.glob_count)) return false;
  std::size_t from = first.glob_count;
  const std::size_t end = count - last.glob_count;
  for (std::size_t g = 1; g + 1 < groups_.size(); ++g) {
    const Group& group = groups_[g];
    if (group.literal) {
      const std::size_t at = find_literal_group(group, path, components, from, end);
      if (at == std::u32string_view::npos) return false;
      from = at;
    } else {
      while (from + group.glob_count <= end && !group_matches_at(group, path, components, from)) ++from;
      if (from + group.glob_count > end) return false;
    }
    // The next group searches only after this group's components.
    from += group.glob_count;
  }
  return true;
}

}  // namespace quillory
