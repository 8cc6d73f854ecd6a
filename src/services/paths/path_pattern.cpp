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
  bool piece_literal = true;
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
  const auto close_group = [&] {
    groups.push_back(Group{group_start, to_u32(globs.size()) - group_start});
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
      if (close >= n) return syntax_error(i, kRange);
      const auto first_range = to_u32(pattern.ranges_.size());
      for (std::size_t k = first; k < close;) {
        if (k + 2 < close && chars[k + 1] == U'-') {
          pattern.ranges_.push_back({chars[k], chars[k + 2]});
          k += 3;
        } else {
          pattern.ranges_.push_back({chars[k], chars[k]});
          ++k;
        }
      }
      pattern.sets_.push_back(Set{first_range, to_u32(pattern.ranges_.size()) - first_range, negated});
      atoms.push_back(Atom{AtomKind::Set, to_u32(pattern.sets_.size() - 1)});
      piece_literal = false;
      i = close + 1;
      continue;
    }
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
  pattern.add_literal_shifts();
  return pattern;
}

void PathPattern::add_literal_shifts() {
  shifts_.assign(atoms_.size(), 0);
  for (const Piece& piece : pieces_) {
    if (!piece.literal || piece.atom_count < 2) continue;
    const Atom* a = &atoms_[piece.first_atom];
    std::uint32_t* shift = &shifts_[piece.first_atom];
    // shift[j]: length of the longest proper border of the piece's first j + 1 characters.
    std::uint32_t k = 0;
    for (std::uint32_t j = 1; j < piece.atom_count; ++j) {
      while (k > 0 && a[j].value != a[k].value) k = shift[k - 1];
      if (a[j].value == a[k].value) ++k;
      shift[j] = k;
    }
  }
}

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

bool PathPattern::piece_matches_at(const Piece& piece, std::u32string_view text, std::size_t at) const {
  for (std::uint32_t j = 0; j < piece.atom_count; ++j) {
    if (!atom_matches(atoms_[piece.first_atom + j], text[at + j])) return false;
  }
  return true;
}

// The leftmost place of `piece` in `text`, or npos.
std::size_t PathPattern::find_piece(const Piece& piece, std::u32string_view text) const {
  const std::size_t m = piece.atom_count;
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
  for (std::size_t at = 0; at + m <= text.size(); ++at) {
    if (piece_matches_at(piece, text, at)) return at;
  }
  return std::u32string_view::npos;
}

bool PathPattern::glob_matches(const Glob& glob, std::u32string_view component) const {
  const Piece* pieces = &pieces_[glob.first_piece];
  const std::size_t last = glob.piece_count - 1;
  if (last == 0) return pieces[0].atom_count == component.size() && piece_matches_at(pieces[0], component, 0);
  const std::size_t head = pieces[0].atom_count;
  const std::size_t tail = pieces[last].atom_count;
  if (head + tail > component.size()) return false;
  if (!piece_matches_at(pieces[0], component, 0)) return false;
  if (!piece_matches_at(pieces[last], component, component.size() - tail)) return false;
  std::u32string_view middle = component.substr(head, component.size() - head - tail);
  for (std::size_t p = 1; p < last; ++p) {
    const std::size_t at = find_piece(pieces[p], middle);
    if (at == std::u32string_view::npos) return false;
    middle.remove_prefix(at + pieces[p].atom_count);
  }
  return true;
}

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
  for (std::size_t p = 0; p < path.size(); ++p) {
    if (!is_separator(path[p])) continue;
    components.push_back(Span{begin, to_u32(p)});
    begin = to_u32(p + 1);
  }
  components.push_back(Span{begin, to_u32(path.size())});

  const std::size_t count = components.size();
  const Group& first = groups_.front();
  if (groups_.size() == 1) return first.glob_count == count && group_matches_at(first, path, components, 0);

  // The first group holds the start, the last the end, and each group between takes its
  // leftmost place after the one before: any later place leaves the rest less room.
  const Group& last = groups_.back();
  if (first.glob_count + last.glob_count > count) return false;
  if (!group_matches_at(first, path, components, 0)) return false;
  if (!group_matches_at(last, path, components, count - last.glob_count)) return false;
  std::size_t from = first.glob_count;
  const std::size_t end = count - last.glob_count;
  for (std::size_t g = 1; g + 1 < groups_.size(); ++g) {
    const Group& group = groups_[g];
    while (from + group.glob_count <= end && !group_matches_at(group, path, components, from)) ++from;
    if (from + group.glob_count > end) return false;
    from += group.glob_count;
  }
  return true;
}

}  // namespace quillory
