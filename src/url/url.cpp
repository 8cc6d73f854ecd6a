/*
 * Parses absolute URL text into a Url and serialises a Url back to text. parse_url cleans the
 * input, then Parser::run feeds one byte, or end of input, per step to the handler of the current
 * state. Handlers move p_ back so the next state re-reads a byte, or forward to skip one. The
 * shared buffer_ collects the scheme, userinfo, host, port, path segments and query in turn and is
 * cleared once each part is stored. Hosts go through parse_host, and a port equal to the scheme
 * default is dropped as it is read.
 */
#include "url/url.hpp"

#include <cstddef>

#include "base/percent_decode.hpp"
#include "url/percent_encoding.hpp"

namespace quillory::url {
namespace {

constexpr std::string_view kRelativeWithoutBase = "relative URL without a base";
constexpr std::string_view kEmptyHost = "empty host";
constexpr std::string_view kInvalidPort = "invalid port number";

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool is_single_dot(std::string_view segment) { return segment == "." || lowered(segment) == "%2e"; }

// Comparison is on the lower-cased text, so ".%2E" and "%2E%2e" also count as "..".
bool is_double_dot(std::string_view segment) {
  const std::string s = lowered(segment);
  return s == ".." || s == ".%2e" || s == "%2e." || s == "%2e%2e";
}

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

// Accepts "C:" only, whereas is_windows_drive_letter also accepts "C|".
bool is_normalized_windows_drive_letter(std::string_view text) {
  return is_windows_drive_letter(text) && text[1] == ':';
}

// Input as the parser reads it: a scalar-value string without leading or trailing C0 controls
// and spaces, and without any tab or newline.
std::string preprocess(std::string_view input) {
  const std::string text = schemes::utf8_lossy(input);
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') out.push_back(text[i]);
  }
  return out;
}

// The parser states used without a base URL or a state override.
enum class State {
  SchemeStart,
  Scheme,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  PathOrAuthority,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// The basic URL parser of the standard without a base URL or a state override, run over bytes:
// every byte of a multi-byte character is above 0x7E and therefore treated alike by every
// percent-encode set, so working on bytes gives the same result as working on code points.
class Parser {
 public:
  // Positions are signed, so a step back with --p_ and the bounds test in at() both work with
  // plain arithmetic.
  explicit Parser(std::string input) : input_(std::move(input)), size_(static_cast<std::ptrdiff_t>(input_.size())) {}

  // After each step p_ advances, so a handler that decrements p_ makes the next state read the
  // same byte. The loop ends only when a step at end of input leaves p_ at or past the end; a
  // handler that steps back at eof gets another eof step in its new state.
  Result<Url, std::string> run() {
    for (;;) {
      const bool eof = p_ >= size_;
      const char c = eof ? '\0' : input_[static_cast<std::size_t>(p_)];
      if (auto failure = step(eof, c)) return std::move(*failure);
      if (p_ >= size_) break;
      ++p_;
    }
    return std::move(url_);
  }

 private:
  using Failure = std::optional<std::string>;

  static Failure fail(std::string_view description) { return std::string(description); }

  // Out-of-range positions read as '\0', which no lookahead test here matches.
  char at(std::ptrdiff_t i) const { return i < size_ && i >= 0 ? input_[static_cast<std::size_t>(i)] : '\0'; }
  bool special() const { return is_special_scheme(url_.scheme); }
  // A character that ends the authority, the host or the port.
  bool ends_authority(bool eof, char c) const {
    return eof || c == '/' || c == '?' || c == '#' || (special() && c == '\\');
  }

  Failure step(bool eof, char c) {
    switch (state_) {
      case State::SchemeStart: return scheme_start(eof, c);
      case State::Scheme: return scheme(eof, c);
      case State::SpecialAuthoritySlashes:
        state_ = State::SpecialAuthorityIgnoreSlashes;
        if (!eof && c == '/' && at(p_ + 1) == '/') {
          ++p_;
        } else {
          --p_;
        }
        return {};
      case State::SpecialAuthorityIgnoreSlashes:
        if (eof || (c != '/' && c != '\\')) {
          state_ = State::Authority;
          --p_;
        }
        return {};
      // Reached after "scheme:/"; a second '/' starts an authority, otherwise this byte begins the
      // first path segment and the host stays unset.
      case State::PathOrAuthority:
        if (!eof && c == '/') {
          state_ = State::Authority;
        } else {
          state_ = State::Path;
          --p_;
        }
        return {};
      case State::Authority: return authority(eof, c);
      case State::Host: return host(eof, c);
      case State::Port: return port(eof, c);
      // The empty host set here may be replaced in FileHost; a byte other than a slash starts the
      // path, so "file:x" has path ["x"].
      case State::File:
        url_.host = Host{};
        state_ = !eof && (c == '/' || c == '\\') ? State::FileSlash : State::Path;
        if (state_ == State::Path) --p_;
        return {};
      case State::FileSlash:
        state_ = !eof && (c == '/' || c == '\\') ? State::FileHost : State::Path;
        if (state_ == State::Path) --p_;
        return {};
      case State::FileHost: return file_host(eof, c);
      case State::PathStart: path_start(eof, c); return {};
      case State::Path: path(eof, c); return {};
      case State::OpaquePath: opaque_path(eof, c); return {};
      case State::Query: query(eof, c); return {};
      case State::Fragment:
        // Each byte is encoded on its own because the Fragment set decides byte by byte.
        if (!eof) percent_encode_into(*url_.fragment, std::string_view(&c, 1), EncodeSet::Fragment);
        return {};
    }
    return {};
  }

  Failure scheme_start(bool eof, char c) {
    if (eof || !is_ascii_alpha(c)) return fail(kRelativeWithoutBase);
    buffer_.push_back(ascii_lower(c));
    state_ = State::Scheme;
    return {};
  }

  Failure scheme(bool eof, char c) {
    if (!eof && (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.')) {
      buffer_.push_back(ascii_lower(c));
      return {};
    }
    // A scheme ends only at ':'; any other byte or end of input means the text is relative, so
    // "//a" and "a b:c" both fail.
    if (eof || c != ':') return fail(kRelativeWithoutBase);
    url_.scheme = std::move(buffer_);
    buffer_.clear();
    if (url_.scheme == "file") {
      state_ = State::File;
    } else if (special()) {
      state_ = State::SpecialAuthoritySlashes;
    } else if (at(p_ + 1) == '/') {
      state_ = State::PathOrAuthority;
      ++p_;
    } else {
      // Anything else, as in "mailto:x", becomes an opaque path.
      url_.has_opaque_path = true;
      state_ = State::OpaquePath;
    }
    return {};
  }

  Failure authority(bool eof, char c) {
    if (!eof && c == '@') {
      // An earlier '@' is put back as "%40", so the last '@' splits userinfo from host: "a@b@c"
      // gives username "a%40b" and host "c".
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      for (const char b : buffer_) {
        // Only the first ':' across all userinfo splits username from password; later colons go
        // into the password.
        if (b == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        percent_encode_into(password_token_seen_ ? url_.password : url_.username, std::string_view(&b, 1),
                            EncodeSet::Userinfo);
      }
      buffer_.clear();
      return {};
    }
    if (ends_authority(eof, c)) {
      if (at_sign_seen_ && buffer_.empty()) return fail(kEmptyHost);
      // Moves p_ to just before the bytes after the last '@' (or the authority start), so the Host
      // state re-reads them as the host.
      p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::Host;
      return {};
    }
    buffer_.push_back(c);
    return {};
  }

  Failure set_host(std::string_view text) {
    // Non-special schemes get an opaque host; special ones are checked as domains or IP addresses.
    auto parsed = parse_host(text, !special());
    if (!parsed) return std::move(parsed).error();
    url_.host = std::move(parsed).value();
    buffer_.clear();
    return {};
  }

  Failure host(bool eof, char c) {
    // A ':' between '[' and ']' belongs to an IPv6 address, not the port.
    if (!eof && c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return fail(kEmptyHost);
      if (auto failure = set_host(buffer_)) return failure;
      state_ = State::Port;
      return {};
    }
    if (ends_authority(eof, c)) {
      --p_;
      if (special() && buffer_.empty()) return fail(kEmptyHost);
      if (auto failure = set_host(buffer_)) return failure;
      state_ = State::PathStart;
      return {};
    }
    if (c == '[') inside_brackets_ = true;
    if (c == ']') inside_brackets_ = false;
    buffer_.push_back(c);
    return {};
  }

  Failure port(bool eof, char c) {
    if (!eof && is_ascii_digit(c)) {
      buffer_.push_back(c);
      return {};
    }
    if (!ends_authority(eof, c)) return fail(kInvalidPort);
    if (!buffer_.empty()) {
      std::uint32_t value = 0;
      for (const char digit : buffer_) {
        value = value * 10 + static_cast<std::uint32_t>(digit - '0');
        // Checked after each digit, so "99999" fails at its fifth digit before the value can
        // overflow.
        if (value > 65535) return fail(kInvalidPort);
      }
      const auto number = static_cast<std::uint16_t>(value);
      if (default_port(url_.scheme) == number) {
        url_.port.reset();
      } else {
        url_.port = number;
      }
      buffer_.clear();
    }
    state_ = State::PathStart;
    --p_;
    return {};
  }

  Failure file_host(bool eof, char c) {
    if (!(eof || c == '/' || c == '\\' || c == '?' || c == '#')) {
      buffer_.push_back(c);
      return {};
    }
    --p_;
    if (is_windows_drive_letter(buffer_)) {
      // "file://C:/x" names a drive, not a host: the buffer goes on into the path.
      state_ = State::Path;
      return {};
    }
    if (buffer_.empty()) {
      url_.host = Host{};
    } else {
      if (auto failure = set_host(buffer_)) return failure;
      if (url_.host->text == "localhost") url_.host = Host{};
    }
    state_ = State::PathStart;
    return {};
  }

  // Special schemes always enter the path, consuming one slash; for others a '?' or '#' right
  // after the host starts the query or fragment with no path, and end of input leaves the path
  // empty.
  void path_start(bool eof, char c) {
    if (special()) {
      state_ = State::Path;
      if (eof || (c != '/' && c != '\\')) --p_;
    } else if (!eof && c == '?') {
      url_.query.emplace();
      state_ = State::Query;
    } else if (!eof && c == '#') {
      url_.fragment.emplace();
      state_ = State::Fragment;
    } else if (!eof) {
      state_ = State::Path;
      if (c != '/') --p_;
    }
  }

  void shorten_path() {
    if (url_.scheme == "file" && url_.path.size() == 1 && is_normalized_windows_drive_letter(url_.path[0])) return;
    if (!url_.path.empty()) url_.path.pop_back();
  }

  void path(bool eof, char c) {
    const bool slash = !eof && (c == '/' || (special() && c == '\\'));
    if (!(eof || slash || c == '?' || c == '#')) {
      percent_encode_into(buffer_, std::string_view(&c, 1), EncodeSet::Path);
      return;
    }
    if (is_double_dot(buffer_)) {
      shorten_path();
      if (!slash) url_.path.emplace_back();
    } else if (is_single_dot(buffer_)) {
      if (!slash) url_.path.emplace_back();
    } else {
      // The first segment of a file path that is a drive letter is normalised, "C|" becoming "C:".
      if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
      url_.path.push_back(buffer_);
    }
    buffer_.clear();
    if (!eof && c == '?') {
      url_.query.emplace();
      state_ = State::Query;
    } else if (!eof && c == '#') {
      url_.fragment.emplace();
      state_ = State::Fragment;
    }
  }

  void opaque_path(bool eof, char c) {
    if (eof) return;
    if (c == '?') {
      url_.query.emplace();
      state_ = State::Query;
    } else if (c == '#') {
      url_.fragment.emplace();
      state_ = State::Fragment;
    } else if (c == ' ') {
      const char next = at(p_ + 1);
      url_.opaque_path += next == '?' || next == '#' ? "%20" : " ";
    } else {
      // Only the C0 control set applies here, so punctuation in an opaque path stays as written.
      percent_encode_into(url_.opaque_path, std::string_view(&c, 1), EncodeSet::C0Control);
    }
  }

  // The query is gathered whole and encoded once, when it ends at '#' or end of input; special
  // schemes also encode the apostrophe.
  void query(bool eof, char c) {
    if (!eof && c != '#') {
      buffer_.push_back(c);
      return;
    }
    percent_encode_into(*url_.query, buffer_, special() ? EncodeSet::SpecialQuery : EncodeSet::Query);
    buffer_.clear();
    if (!eof) {
      url_.fragment.emplace();
      state_ = State::Fragment;
    }
  }

  std::string input_;
  std::ptrdiff_t size_;
  // Index of the byte the current step reads; handlers adjust it to re-read or skip bytes.
  std::ptrdiff_t p_ = 0;
  State state_ = State::SchemeStart;
  std::string buffer_;
  Url url_;
  // Set by the first '@' of the authority.
  bool at_sign_seen_ = false;
  // True between '[' and ']' in the host, where ':' is no port separator.
  bool inside_brackets_ = false;
  // Set by the first userinfo ':'; later userinfo bytes go to the password.
  bool password_token_seen_ = false;
};

}  // namespace

// "file" and non-special schemes have no default port.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool Url::is_special() const { return is_special_scheme(scheme); }

std::optional<std::uint16_t> Url::port_or_default() const { return port ? port : default_port(scheme); }

std::string Url::serialize(bool exclude_fragment) const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    // Userinfo is written only when a host exists and either part is non-empty.
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += host->text;
    if (port) out += ":" + std::to_string(*port);
  }
  if (has_opaque_path) {
    out += opaque_path;
  } else {
    // Without a host, a path beginning with an empty segment would read back as an authority.
    if (!host && path.size() > 1 && path[0].empty()) out += "/.";
    for (const auto& segment : path) out += "/" + segment;
  }
  if (query) out += "?" + *query;
  if (fragment && !exclude_fragment) out += "#" + *fragment;
  return out;
}

// A failure returns the parser's description and no partial Url.
Result<Url, std::string> parse_url(std::string_view input) { return Parser(preprocess(input)).run(); }

}  // namespace quillory::url
