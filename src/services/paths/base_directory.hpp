#pragma once
// The well-known folders a page names by number, and the environment they are read from.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "json/read.hpp"

namespace quillory {

enum class BaseDirectory : std::uint16_t {
  Audio = 1,
  Cache = 2,
  Config = 3,
  Data = 4,
  LocalData = 5,
  Desktop = 6,
  Document = 7,
  Download = 8,
  Executable = 9,
  Font = 10,
  Home = 11,
  Picture = 12,
  Public = 13,
  Runtime = 14,
  Template = 15,
  Video = 16,
  Resource = 17,
  App = 18,
  Log = 19,
  Temp = 20,
};

inline constexpr std::uint16_t kBaseDirectoryCount = 20;

// "Audio", "Cache", ...: the name used in diagnostics.
std::string_view base_directory_name(BaseDirectory dir);
// "$AUDIO", "$CACHE", ...
std::string_view location_variable(BaseDirectory dir);
// The directory whose location variable is exactly `text`, case included.
std::optional<BaseDirectory> base_directory_for_variable(std::string_view text);

// Reads a request field: an integer from 1 to 20.
BaseDirectory read(const json::Value& value, json::Tag<BaseDirectory>);

// Where the base folders come from: environment variables and the program's own path. The
// process uses `from_process()`; tests build one that points at folders of their own. Start-up
// puts one in the shared state.
class PathEnvironment {
 public:
  using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;
  using ProgramPath = std::function<Result<std::string>()>;

  PathEnvironment(VariableLookup variable, ProgramPath program_path)
      : variable_(std::move(variable)), program_path_(std::move(program_path)) {}

  // The real environment: getenv (with the password database for a missing HOME) and the
  // canonical path of /proc/self/exe.
  static std::shared_ptr<PathEnvironment> from_process();
  // Any thread. One process record, made on first use, for callers that find none in the
  // shared state.
  static const std::shared_ptr<PathEnvironment>& process();

  // Any thread. A variable's value; nullopt when unset or empty.
  std::optional<std::string> variable(std::string_view name) const;
  // Any thread. The folder that holds the program, made canonical on first use and kept for
  // the life of this record, or the system's description of why it cannot be had.
  Result<std::string> program_folder() const;

 private:
  VariableLookup variable_;
  ProgramPath program_path_;
  mutable std::once_flag program_once_;
  mutable std::optional<Result<std::string>> program_folder_;
};

// The folder of a base directory, nullopt when this system has none, or the failure of the
// resource folder. `identifier` names the application folder.
Result<std::optional<std::string>> locate_base_folder(const PathEnvironment& env, std::string_view identifier,
                                                      BaseDirectory dir);

}  // namespace quillory
