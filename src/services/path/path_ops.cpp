/*
 * Carries out the Path operations on typed values. Each one reads or rewrites a path with a given
 * set of path rules and reports failures as Result errors. run chooses the native rules and sends
 * each operation to its function. resolvePath is the exception: it asks resolve_in_base with the
 * environment and identifier. Paths that leave the native layer are checked for UTF-8 before they
 * are returned.
 */
#include "services/path/path_ops.hpp"

#include <unistd.h>

#include <cerrno>

#include "base/overloaded.hpp"
#include "services/paths/io_error.hpp"
#include "services/paths/path_resolve.hpp"

namespace quillory::path_api {
namespace {

// Passes the path through unchanged, or turns it into an error when it is not valid UTF-8.
Result<std::string> checked_text(std::string path) {
  if (!paths::is_valid_utf8(path)) return Error::other("path contains invalid UTF-8 characters");
  return path;
}

// Reads the process's current working folder with getcwd, starting from a 256-byte buffer.
Result<std::string> working_folder() {
  std::string buffer(256, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the buffer was too small, and it doubles: 256, 512, 1024 and so on. Any other
    // errno is returned as an I/O error.
    if (errno != ERANGE) return io_error(errno);
    buffer.resize(buffer.size() * 2);
  }
  // getcwd writes a terminating NUL, so the string is cut there to drop it and the unused zero
  // bytes.
  buffer.resize(buffer.find('\0'));
  return buffer;
}

// Lifts a string Result into a PathValue Result and keeps any error.
Result<PathValue> as_value(Result<std::string> text) {
  if (!text) return std::move(text).error();
  return PathValue(std::move(text).value());
}

// An empty text has no last character, so it never ends with a separator.
bool ends_with_separator(const paths::PathRules& rules, std::string_view text) {
  return !text.empty() && rules.is_separator(text.back());
}

}  // namespace

Result<std::string> resolve(const paths::PathRules& rules, std::string_view working_folder,
                            const std::vector<std::string>& paths) {
  // Starts from the working folder and appends each path in order with the rules' append_path. The
  // UTF-8 check comes only after normalizing.
  std::string joined(working_folder);
  for (const auto& path : paths) joined = rules.append_path(joined, path);
  return checked_text(paths::normalize_components(rules, joined));
}

std::string normalize(const paths::PathRules& rules, std::string_view path) {
  std::string out = paths::normalize_as_text(rules, path);
  // When normalizing leaves nothing, an input of "", "." or ".." is returned as it was, so "."
  // stays ".".
  if (out.empty() && (path.empty() || path == "." || path == "..")) return std::string(path);
  // A trailing separator on the input is put back on the result.
  if (ends_with_separator(rules, path)) out.push_back(rules.separator);
  return out;
}

std::string join(const paths::PathRules& rules, const std::vector<std::string>& paths) {
  std::string joined;
  for (const auto& path : paths) {
    joined += path;
    // Each piece is followed by a separator unless it already ends with one. With "/" as the
    // separator, {"a", "b/"} becomes "a/b/" before normalizing.
    if (!ends_with_separator(rules, path)) joined.push_back(rules.separator);
  }
  std::string out = paths::normalize_as_text(rules, joined);
  // When normalizing leaves nothing, the answer is ".".
  return out.empty() ? std::string(".") : out;
}

Result<std::string> dirname(const paths::PathRules& rules, std::string_view path) {
  auto parent = paths::parent(rules, path);
  // No parent becomes a Path error, and a parent that is not UTF-8 fails in checked_text.
  if (!parent) return Error(ErrorKind::Path, "Couldn't get the parent directory");
  return checked_text(std::move(*parent));
}

Result<std::string> extname(const paths::PathRules& rules, std::string_view path) {
  auto extension = paths::extension(rules, path);
  // A missing extension and one that is not UTF-8 give the same error.
  if (!extension || !paths::is_valid_utf8(*extension)) {
    return Error(ErrorKind::Path, "Couldn't get the extension of the file");
  }
  return std::move(*extension);
}

Result<std::string> basename(const paths::PathRules& rules, std::string_view path,
                             const std::optional<std::string>& ext) {
  auto name = paths::file_name(rules, path);
  if (!name || !paths::is_valid_utf8(*name)) return Error(ErrorKind::Path, "Couldn't get the basename");
  // An empty ext is skipped. find of an empty string matches at `from` every time, so the loop
  // would never move on.
  if (ext && !ext->empty()) {
    std::string stripped;
    std::size_t from = 0;
    // Every occurrence of ext is removed, not only the one at the end. For example, "a.tar.tar"
    // with ".tar" copies "a", then an empty piece, then an empty tail, giving "a".
    for (std::size_t at; (at = name->find(*ext, from)) != std::string::npos; from = at + ext->size()) {
      stripped.append(*name, from, at - from);
    }
    stripped.append(*name, from);
    return stripped;
  }
  return std::move(*name);
}

Result<PathValue> run(const Op& op, const PathEnvironment& env, std::string_view identifier) {
  // Every operation except resolvePath uses the native rules, whatever flavour the caller might
  // want.
  const paths::PathRules& rules = paths::native_rules();
  using Answer = Result<PathValue>;
  return std::visit(
      overloaded{
          [&](const ResolvePath& o) -> Answer {
            // The base folder comes from env, and the identifier is passed through to
            // resolve_in_base.
            auto resolved = resolve_in_base(env, identifier, o.path, o.directory);
            if (!resolved) return std::move(resolved).error();
            return as_value(checked_text(std::move(resolved).value()));
          },
          [&](const Resolve& o) -> Answer {
            auto folder = working_folder();
            if (!folder) return std::move(folder).error();
            // A working folder that cannot be read fails the whole operation before any path is
            // joined.
            return as_value(resolve(rules, folder.value(), o.paths));
          },
          [&](const Normalize& o) -> Answer { return PathValue(normalize(rules, o.path)); },
          [&](const Join& o) -> Answer { return PathValue(join(rules, o.paths)); },
          [&](const Dirname& o) -> Answer { return as_value(dirname(rules, o.path)); },
          [&](const Extname& o) -> Answer { return as_value(extname(rules, o.path)); },
          [&](const Basename& o) -> Answer { return as_value(basename(rules, o.path, o.ext)); },
          [&](const IsAbsolute& o) -> Answer { return PathValue(rules.is_absolute(o.path)); },
      },
      op);
}

}  // namespace quillory::path_api
