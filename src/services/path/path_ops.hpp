#pragma once
// The operations of "Path": base folders and path arithmetic with the host's own path rules.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "services/paths/base_directory.hpp"
#include "services/paths/path_rules.hpp"

namespace quillory::path_api {

struct ResolvePath {
  std::string path;
  std::optional<BaseDirectory> directory;
};
struct Resolve {
  std::vector<std::string> paths;
};
struct Normalize {
  std::string path;
};
struct Join {
  std::vector<std::string> paths;
};
struct Dirname {
  std::string path;
};
struct Extname {
  std::string path;
};
struct Basename {
  std::string path;
  std::optional<std::string> ext;
};
struct IsAbsolute {
  std::string path;
};
using Op = std::variant<ResolvePath, Resolve, Normalize, Join, Dirname, Extname, Basename, IsAbsolute>;

// The operations on typed values, for either flavour of rules.
Result<std::string> resolve(const paths::PathRules& rules, std::string_view working_folder,
                            const std::vector<std::string>& paths);
std::string normalize(const paths::PathRules& rules, std::string_view path);
std::string join(const paths::PathRules& rules, const std::vector<std::string>& paths);
Result<std::string> dirname(const paths::PathRules& rules, std::string_view path);
Result<std::string> extname(const paths::PathRules& rules, std::string_view path);
Result<std::string> basename(const paths::PathRules& rules, std::string_view path,
                             const std::optional<std::string>& ext);

// What an operation answers: a path, or the truth of "isAbsolute".
using PathValue = std::variant<std::string, bool>;

// Runs one operation with the native rules; base folders come from `env`.
Result<PathValue> run(const Op& op, const PathEnvironment& env, std::string_view identifier);

}  // namespace quillory::path_api
