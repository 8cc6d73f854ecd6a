/*
 * Splits URLs into scheme, authority, path, query and fragment, and resolves references against a
 * base. split_url checks and lower-cases the scheme, then split_rest cuts off the fragment, the
 * query and the authority in that order. join_url splits both texts this way, merges a relative
 * path with the base path, removes dot segments and reassembles the result with to_string.
 */
#include "core/url_join.hpp"

#include <cctype>

namespace quillory {
namespace {

bool is_scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits what follows the scheme (or a whole relative reference) into its parts.
void split_rest(std::string_view rest, UrlParts& parts) {
  // The fragment is cut first, so a '?' after '#' stays in the fragment: "a#b?c" gives fragment
  // "b?c".
  if (const auto hash = rest.find('#'); hash != rest.npos) {
    parts.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const auto question = rest.find('?'); question != rest.npos) {
    parts.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    parts.authority = std::string(rest.substr(0, slash));
    rest = slash == rest.npos ? std::string_view() : rest.substr(slash);
  }
  parts.path = std::string(rest);
}

// Consumes the input one rule at a time: a leading "../" or "./" is dropped, "/./" becomes "/",
// and "/../" drops the last output segment. For example, "/a/b/../c" yields "/a/c".
std::string remove_dot_segments(std::string_view input) {
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../") || input == "/..") {
      // For "/.." (size 3) the rest becomes "/", so a trailing slash remains. Erasing from the
      // last '/' removes that segment together with its slash, or the whole output when it has no
      // slash.
      input = input.size() == 3 ? std::string_view("/") : input.substr(3);
      const auto last = output.rfind('/');
      output.erase(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      const auto next = input.find('/', input.front() == '/' ? 1 : 0);
      output.append(input.substr(0, next));
      input = next == input.npos ? std::string_view() : input.substr(next);
    }
  }
  return output;
}

std::string merge_paths(const UrlParts& base, std::string_view reference_path) {
  if (base.authority && base.path.empty()) return "/" + std::string(reference_path);
  const auto last = base.path.rfind('/');
  // Without any '/' in the base path, the reference replaces the path whole; otherwise it replaces
  // what follows the last '/'.
  if (last == std::string::npos) return std::string(reference_path);
  return base.path.substr(0, last + 1) + std::string(reference_path);
}

}  // namespace

std::string UrlParts::host() const {
  if (!authority) return {};
  std::string_view text = *authority;
  if (const auto at = text.rfind('@'); at != text.npos) text.remove_prefix(at + 1);
  // A bracketed IPv6 host keeps its brackets and ends at ']', so its colons are not taken for a
  // port. Any other host drops the text after its last ':'.
  if (text.starts_with('[')) return lower(text.substr(0, text.find(']') + 1));
  return lower(text.substr(0, text.rfind(':')));
}

std::optional<std::string> UrlParts::port() const {
  if (!authority) return std::nullopt;
  std::string_view text = *authority;
  if (const auto at = text.rfind('@'); at != text.npos) text.remove_prefix(at + 1);
  if (const auto bracket = text.rfind(']'); bracket != text.npos) text.remove_prefix(bracket + 1);
  const auto colon = text.rfind(':');
  // A colon with nothing after it, as in "h:", reports no port.
  if (colon == text.npos || colon + 1 == text.size()) return std::nullopt;
  return std::string(text.substr(colon + 1));
}

std::string UrlParts::to_string() const {
  std::string out = scheme + ":";
  if (authority) out += "//" + *authority;
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::optional<UrlParts> split_url(std::string_view url) {
  const auto colon = url.find(':');
  // The scheme must be non-empty and begin with a letter, so "1a:x" and ":x" are not absolute.
  if (colon == url.npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
  for (char c : url.substr(0, colon)) {
    if (!is_scheme_char(c)) return std::nullopt;
  }
  UrlParts parts;
  parts.scheme = lower(url.substr(0, colon));
  split_rest(url.substr(colon + 1), parts);
  return parts;
}

std::optional<std::string> join_url(std::string_view base_text, std::string_view reference_text) {
  auto base = split_url(base_text);
  if (!base) return std::nullopt;
  // A reference with its own scheme stands alone, apart from removing its dot segments.
  if (auto absolute = split_url(reference_text)) {
    absolute->path = remove_dot_segments(absolute->path);
    return absolute->to_string();
  }
  UrlParts reference;
  split_rest(reference_text, reference);

  UrlParts target;
  target.scheme = base->scheme;
  target.fragment = reference.fragment;
  if (reference.authority) {
    target.authority = reference.authority;
    target.path = remove_dot_segments(reference.path);
    target.query = reference.query;
  } else {
    target.authority = base->authority;
    // An empty reference path keeps the base path, and keeps the base query unless the reference
    // has its own.
    if (reference.path.empty()) {
      target.path = base->path;
      target.query = reference.query ? reference.query : base->query;
    } else {
      target.path = remove_dot_segments(reference.path.front() == '/' ? reference.path
                                                                      : merge_paths(*base, reference.path));
      target.query = reference.query;
    }
  }
  // Hierarchical URLs always carry a path, as a browser writes them.
  if (target.authority && target.path.empty()) target.path = "/";
  return target.to_string();
}

}  // namespace quillory
