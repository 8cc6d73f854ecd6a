/*
 * Reads and runs the Path operations with the process's native path rules. read_op maps the "cmd"
 * tag to an index in kNames and reads the fields of the matching Op. The path functions do the
 * path arithmetic, and run sends each Op to one of them, returning a json::Value or an error.
 * module takes the PathEnvironment from SharedState on every call, falling back to the process's
 * own, and serialises the answer with JsonText::of.
 */
#include "services/path_module.hpp"

#include <unistd.h>

#include <cerrno>

#include "services/io_error.hpp"
#include "services/path_resolve.hpp"

namespace quillory::path_api {
namespace {

// The position of each name is the index read_op switches on. The order must match the cases
// there: 0 is resolvePath and 7 is isAbsolute.
constexpr std::string_view kNames[] = {"resolvePath", "resolve", "normalize", "join",
                                       "dirname",     "extname", "basename",  "isAbsolute"};

// Passes the path through unchanged, or gives an error when it is not valid UTF-8.
Result<std::string> checked_text(std::string path) {
  if (!paths::is_valid_utf8(path)) return Error::other("path contains invalid UTF-8 characters");
  return path;
}

// Reads the process's working folder with getcwd, starting from a 256-byte buffer.
Result<std::string> working_folder() {
  std::string buffer(256, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Only ERANGE, a buffer too small, leads to a retry, with double the size: 256, 512, 1024. Any
    // other errno becomes an I/O error.
    if (errno != ERANGE) return io_error(errno);
    buffer.resize(buffer.size() * 2);
  }
  // Cuts the buffer at getcwd's terminating NUL, dropping the unused zero bytes.
  buffer.resize(buffer.find('\0'));
  return buffer;
}

// Wraps a successful string as a JSON value and keeps any error as it is.
Result<json::Value> as_json(Result<std::string> text) {
  if (!text) return std::move(text).error();
  return json::Value(std::move(text).value());
}

// An empty text never counts as ending with a separator.
bool ends_with_separator(const paths::PathRules& rules, std::string_view text) {
  return !text.empty() && rules.is_separator(text.back());
}

}  // namespace

Op read_op(const json::Value& message) {
  // The index is the position of the tag among kNames.
  const std::size_t index = json::read_tag(message, "cmd", kNames, "internally tagged enum PathCmd");
  switch (index) {
    case 0: {
      json::Fields fields(message, "struct variant PathCmd::ResolvePath");
      // "path" is required, and "directory" may be absent.
      return ResolvePath{fields.get<std::string>("path"), fields.get<std::optional<BaseDirectory>>("directory")};
    }
    case 1: return Resolve{json::Fields(message, "struct variant PathCmd::Resolve").get<std::vector<std::string>>("paths")};
    case 2: return Normalize{json::Fields(message, "struct variant PathCmd::Normalize").get<std::string>("path")};
    case 3: return Join{json::Fields(message, "struct variant PathCmd::Join").get<std::vector<std::string>>("paths")};
    case 4: return Dirname{json::Fields(message, "struct variant PathCmd::Dirname").get<std::string>("path")};
    case 5: return Extname{json::Fields(message, "struct variant PathCmd::Extname").get<std::string>("path")};
    case 6: {
      json::Fields fields(message, "struct variant PathCmd::Basename");
      return Basename{fields.get<std::string>("path"), fields.get<std::optional<std::string>>("ext")};
    }
    // The default case serves index 7, "isAbsolute", the last name in kNames.
    default: return IsAbsolute{json::Fields(message, "struct variant PathCmd::IsAbsolute").get<std::string>("path")};
  }
}

Result<std::string> resolve(const paths::PathRules& rules, std::string_view working_folder,
                            const std::vector<std::string>& paths) {
  // Starts from the working folder and appends each path in order with append_path. The joined
  // path is normalized and then checked for UTF-8.
  std::string joined(working_folder);
  for (const auto& path : paths) joined = rules.append_path(joined, path);
  return checked_text(paths::normalize_components(rules, joined));
}

std::string normalize(const paths::PathRules& rules, std::string_view path) {
  std::string out = paths::normalize_as_text(rules, path);
  // When normalizing gives an empty string, an input of "", "." or ".." comes back unchanged.
  if (out.empty() && (path.empty() || path == "." || path == "..")) return std::string(path);
  // A separator at the end of the input is kept at the end of the result.
  if (ends_with_separator(rules, path)) out.push_back(rules.separator);
  return out;
}

std::string join(const paths::PathRules& rules, const std::vector<std::string>& paths) {
  std::string joined;
  for (const auto& path : paths) {
    joined += path;
    // A separator is added after each piece that lacks one. With "/" as the separator, {"a", "b/"}
    // becomes "a/b/" before normalizing.
    if (!ends_with_separator(rules, path)) joined.push_back(rules.separator);
  }
  std::string out = paths::normalize_as_text(rules, joined);
  // An empty normalized result is answered with ".".
  return out.empty() ? std::string(".") : out;
}

Result<std::string> dirname(const paths::PathRules& rules, std::string_view path) {
  auto parent = paths::parent(rules, path);
  // Without a parent the answer is a Path error. A parent that is not UTF-8 fails in checked_text.
  if (!parent) return Error(ErrorKind::Path, "Couldn't get the parent directory");
  return checked_text(std::move(*parent));
}

Result<std::string> extname(const paths::PathRules& rules, std::string_view path) {
  auto extension = paths::extension(rules, path);
  // A missing extension and one that is not UTF-8 give the same Path error.
  if (!extension || !paths::is_valid_utf8(*extension)) {
    return Error(ErrorKind::Path, "Couldn't get the extension of the file");
  }
  return std::move(*extension);
}

Result<std::string> basename(const paths::PathRules& rules, std::string_view path,
                             const std::optional<std::string>& ext) {
  auto name = paths::file_name(rules, path);
  if (!name || !paths::is_valid_utf8(*name)) return Error(ErrorKind::Path, "Couldn't get the basename");
  // An empty ext is ignored, because find would keep matching at `from` and the loop would never
  // advance.
  if (ext && !ext->empty()) {
    std::string stripped;
    std::size_t from = 0;
    // Removes every occurrence of ext from the name, wherever it sits. For example, "a.tar.tar"
    // with ".tar" yields "a".
    for (std::size_t at; (at = name->find(*ext, from)) != std::string::npos; from = at + ext->size()) {
      stripped.append(*name, from, at - from);
    }
    stripped.append(*name, from);
    return stripped;
  }
  return std::move(*name);
}

Result<json::Value> run(const Op& op, const PathEnvironment& env, std::string_view identifier) {
  // All operations other than resolvePath work with the native rules.
  const paths::PathRules& rules = paths::native_rules();
  return std::visit(
      [&](const auto& args) -> Result<json::Value> {
        using T = std::decay_t<decltype(args)>;
        if constexpr (std::is_same_v<T, ResolvePath>) {
          // The base folder comes from env and the caller's identifier.
          auto resolved = resolve_in_base(env, identifier, args.path, args.directory);
          if (!resolved) return std::move(resolved).error();
          return as_json(checked_text(std::move(resolved).value()));
        } else if constexpr (std::is_same_v<T, Resolve>) {
          // When the working folder cannot be read, the operation fails before any joining.
          auto folder = working_folder();
          if (!folder) return std::move(folder).error();
          return as_json(resolve(rules, folder.value(), args.paths));
        } else if constexpr (std::is_same_v<T, Normalize>) {
          return json::Value(normalize(rules, args.path));
        } else if constexpr (std::is_same_v<T, Join>) {
          return json::Value(join(rules, args.paths));
        } else if constexpr (std::is_same_v<T, Dirname>) {
          return as_json(dirname(rules, args.path));
        } else if constexpr (std::is_same_v<T, Extname>) {
          return as_json(extname(rules, args.path));
        } else if constexpr (std::is_same_v<T, Basename>) {
          return as_json(basename(rules, args.path, args.ext));
        } else {
          // The final branch handles IsAbsolute, the only Op left after the branches above, and
          // answers with a JSON boolean.
          return json::Value(rules.is_absolute(args.path));
        }
      },
      op);
}

ModuleEntry module(std::shared_ptr<SharedState> state) {
  return {"Path", typed_module(read_op, [state](const Op& op, const CallContext& context) -> Outcome {
            // The environment is looked up on each call. A null state, or a state that holds no
            // PathEnvironment, leads to the process's own environment.
            auto env = state ? state->get<PathEnvironment>() : nullptr;
            if (!env) env = PathEnvironment::process();
            // The identifier is taken from the calling page's config, so each call may resolve
            // against a different base.
            auto value = run(op, *env, context.config->identifier);
            if (!value) return std::move(value).error();
            // Errors go back to the page unchanged. Only a value is turned into JSON text.
            return JsonText::of(value.value());
          })};
}

}  // namespace quillory::path_api
