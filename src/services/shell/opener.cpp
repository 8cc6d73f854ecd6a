/*
 * Opens a URL or path for the page with the system's default opener or with one named program.
 * `open_path` first resolves `with` to a program and refuses unknown names. It then checks the
 * path against the scope's open pattern, or the built-in web, mail and telephone pattern, and
 * refuses NUL bytes and a leading "-". Next it asks `opener_candidates` for the commands to try,
 * and `find_on_path` searches each one on the given PATH value. The first command found is started
 * detached, in a new session, with the path as its last argument.
 */
#include "services/shell/opener.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "services/paths/io_error.hpp"
#include "services/shell/process_spawn.hpp"

namespace quillory::shell {
namespace {

struct NamedOpener {
  std::string_view name;
  OpenerProgram program;
};

// Keys are lower case because lookups lower the caller's text first; "chrome" and "google chrome"
// both give GoogleChrome.
constexpr std::array<NamedOpener, 12> kOpenerNames{{
    {"open", OpenerProgram::Open},
    {"start", OpenerProgram::Start},
    {"xdg-open", OpenerProgram::XdgOpen},
    {"gio", OpenerProgram::Gio},
    {"gnome-open", OpenerProgram::GnomeOpen},
    {"kde-open", OpenerProgram::KdeOpen},
    {"wslview", OpenerProgram::Wslview},
    {"firefox", OpenerProgram::Firefox},
    {"chrome", OpenerProgram::GoogleChrome},
    {"google chrome", OpenerProgram::GoogleChrome},
    {"chromium", OpenerProgram::Chromium},
    {"safari", OpenerProgram::Safari},
}};

// Only A to Z are changed; every other byte, including non-ASCII letters, passes unchanged, so
// those still compare case-sensitively.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

Error open_failure(std::string detail) { return Error::other("shell error: failed to open: " + std::move(detail)); }

// IO failures nest inside the open failure, so their text reads "shell error: failed to open:
// Scoped shell IO error: ...".
Error io_failure(std::string description) { return open_failure("Scoped shell IO error: " + std::move(description)); }

const Pattern& default_open_pattern() {
  // Compiled once, on first use, and shared by every later call; `.value()` requires
  // kDefaultOpenPattern to compile.
  static const Pattern pattern = std::move(Pattern::compile(std::string(kDefaultOpenPattern))).value();
  return pattern;
}

// Items are split on ":" and tried in order, and the first regular, executable file wins. For
// "/usr/bin::/bin" it checks "/usr/bin/name", skips the empty middle item, then checks
// "/bin/name".
std::optional<std::string> find_on_path(std::string_view name, std::string_view search_path) {
  std::size_t start = 0;
  while (start <= search_path.size()) {
    std::size_t end = search_path.find(':', start);
    if (end == std::string_view::npos) end = search_path.size();
    std::string_view folder = search_path.substr(start, end - start);
    // An empty item means the working directory, which is not a place to take programs from.
    if (!folder.empty()) {
      std::string candidate(folder);
      // The slash is added only when missing, so "/usr/bin/" and "/usr/bin" give the same
      // candidate path.
      if (candidate.back() != '/') candidate += '/';
      candidate += name;
      struct stat info {};
      // stat follows symbolic links, so a link to an executable file counts; access tests execute
      // permission with the real user and group ids.
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    // On the last item `end` equals the size, so `start` moves past it and the `<=` loop ends; a
    // trailing ":" still gets its empty item visited.
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

// The whole name must match after lowering; nothing is trimmed, so " firefox" is unknown.
std::optional<OpenerProgram> opener_program_named(std::string_view with) {
  const std::string lower = lower_ascii(with);
  for (const auto& entry : kOpenerNames) {
    if (entry.name == lower) return entry.program;
  }
  return std::nullopt;
}

std::vector<OpenerCandidate> opener_candidates(std::optional<OpenerProgram> program) {
  // gio's front end opens the default way too, where xdg-open is missing.
  if (!program) return {{"xdg-open", {}}, {"gio", {"open"}}};
  switch (*program) {
    case OpenerProgram::Open:
    case OpenerProgram::Start:
    case OpenerProgram::XdgOpen: return {{"xdg-open", {}}};
    case OpenerProgram::Gio: return {{"gio", {"open"}}};
    case OpenerProgram::GnomeOpen: return {{"gnome-open", {}}};
    case OpenerProgram::KdeOpen: return {{"kde-open", {}}, {"kde-open5", {}}};
    case OpenerProgram::Wslview: return {{"wslview", {}}};
    case OpenerProgram::Firefox: return {{"firefox", {}}, {"firefox-esr", {}}};
    case OpenerProgram::GoogleChrome: return {{"google-chrome", {}}, {"google-chrome-stable", {}}};
    case OpenerProgram::Chromium: return {{"chromium", {}}, {"chromium-browser", {}}};
    case OpenerProgram::Safari: return {};
  }
  // Reached only for a value outside the listed enumerators, which gets no candidates and so ends
  // as "not found" in open_path.
  return {};
}

OpenerEnvironment OpenerEnvironment::from_process() {
  const char* path = std::getenv("PATH");
  // This fixed search path is used only when the host has no PATH variable at all.
  return {path != nullptr ? std::string(path) : std::string("/usr/local/bin:/usr/bin:/bin")};
}

Result<Unit> open_path(const CommandScope& scope, std::string_view path, const std::optional<std::string>& with,
                       const OpenerEnvironment& environment) {
  std::optional<OpenerProgram> program;
  if (with) {
    program = opener_program_named(*with);
    // An unknown name fails before the path is looked at, with its own message instead of the
    // open-failure text.
    if (!program) return Error::other("unknown program name: " + *with);
  }
  // A configured open pattern replaces the default one entirely; it is not added to it.
  const Pattern& pattern = scope.open_pattern() ? *scope.open_pattern() : default_open_pattern();
  // A partial match is enough here, so a configured pattern without ^ and $ accepts any path that
  // merely contains a match, while the default pattern's anchors still demand the whole path.
  if (!pattern.finds_in(path)) {
    return open_failure("Scoped command argument at position 0 was found, but failed regex validation " +
                        pattern.source());
  }
  if (path.find('\0') != std::string_view::npos) return io_failure("path contains NUL byte(s)");
  // The openers read a leading "-" as one of their options.
  if (!path.empty() && path.front() == '-') return io_failure("path begins with \"-\"");

  // A candidate missing from PATH is skipped, but the first one found is used even if starting it
  // fails; there is no fall-through to the next.
  for (const OpenerCandidate& candidate : opener_candidates(program)) {
    auto executable = find_on_path(candidate.program, environment.search_path);
    if (!executable) continue;
    DetachedLaunch launch;
    launch.executable = std::move(*executable);
    // argv[0] is the bare command name, not the resolved file path.
    launch.argv.emplace_back(candidate.program);
    for (std::string_view arg : candidate.leading_args) launch.argv.emplace_back(arg);
    launch.argv.emplace_back(path);
    // The opened program belongs to the user's desktop, not to this program's session.
    launch.new_session = true;
    auto started = spawn_detached(launch);
    if (!started) return io_failure(started.error().value());
    return Unit{};
  }
  // No candidate was found on PATH, which is always the case for Safari's empty list.
  return io_failure(os_error_text(ENOENT));
}

}  // namespace quillory::shell
