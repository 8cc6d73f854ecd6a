/*
 * Maps each numbered base directory to its diagnostic name and `$` variable, reads that number
 * from a request, and resolves it to a folder. Resolution asks a PathEnvironment for variables,
 * which feed the XDG rule: an absolute variable, else a default below HOME. The environment's
 * program path feeds the resource folder. User folders such as Music try XDG_<KEY>_DIR, then
 * user-dirs.dirs below the config folder. The process environment is built once and shared, and
 * each environment record works out its program folder once.
 */
#include "services/paths/base_directory.hpp"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "services/paths/io_error.hpp"
#include "services/paths/path_rules.hpp"

namespace quillory {
namespace {

// One table row, holding a directory's diagnostic name and its location variable.
struct Row {
  std::string_view name;
  std::string_view variable;
};

// Rows follow the enum order, so Audio (1) sits at index 0 and Temp (20) at index 19; row() and
// base_directory_for_variable depend on that order.
constexpr std::array<Row, kBaseDirectoryCount> kRows = {{
    {"Audio", "$AUDIO"},       {"Cache", "$CACHE"},       {"Config", "$CONFIG"},     {"Data", "$DATA"},
    {"LocalData", "$LOCALDATA"}, {"Desktop", "$DESKTOP"}, {"Document", "$DOCUMENT"}, {"Download", "$DOWNLOAD"},
    {"Executable", "$EXE"},    {"Font", "$FONT"},         {"Home", "$HOME"},         {"Picture", "$PICTURE"},
    {"Public", "$PUBLIC"},     {"Runtime", "$RUNTIME"},   {"Template", "$TEMPLATE"}, {"Video", "$VIDEO"},
    {"Resource", "$RESOURCE"}, {"App", "$APP"},           {"Log", "$LOG"},           {"Temp", "$TEMP"},
}};

// Subtracts one because the enum starts at 1, so `dir` must lie in 1..20; read() enforces that for
// request input.
const Row& row(BaseDirectory dir) { return kRows[static_cast<std::size_t>(dir) - 1]; }

// Only a leading slash makes a path absolute; the empty string is not absolute.
bool absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// Folder values from the environment are taken without trailing separators, like the
// system folders of the other platforms.
std::string without_trailing_separators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The loop stops at one character, so "/" stays "/", while "/home/u//" becomes "/home/u".
  return path;
}

std::optional<std::string> home(const PathEnvironment& env) {
  auto value = env.variable("HOME");
  // A HOME that is unset, empty (variable() reports empty as nullopt) or relative gives no home
  // folder.
  if (!value || !absolute(*value)) return std::nullopt;
  return without_trailing_separators(*value);
}

// An XDG base folder: the variable when it holds an absolute path (the XDG rule: relative
// values are ignored), else the default below the home folder.
std::optional<std::string> xdg_base(const PathEnvironment& env, std::string_view variable,
                                    std::string_view below_home) {
  if (auto value = env.variable(variable); value && absolute(*value)) return without_trailing_separators(*value);
  auto base = home(env);
  if (!base) return std::nullopt;
  // With HOME=/home/u and ".config" this gives /home/u/.config.
  return paths::posix_rules().append_path(*base, below_home);
}

// A value of user-dirs.dirs: "$HOME/Music" or an absolute path, in double quotes.
std::optional<std::string> user_dir_value(const PathEnvironment& env, std::string_view quoted) {
  // A value with no surrounding quotes is refused, and so is a lone quote character.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  std::string value(quoted.substr(1, quoted.size() - 2));
  // `$HOME` is replaced only as a whole first component; substr(5) drops its five characters. With
  // home /home/u, "$HOME/Music" gives /home/u/Music, while "$HOMEX" falls to the absolute check
  // and is refused.
  if (value == "$HOME" || value.starts_with("$HOME/")) {
    auto base = home(env);
    if (!base) return std::nullopt;
    return without_trailing_separators(*base + value.substr(5));
  }
  if (!absolute(value)) return std::nullopt;
  return without_trailing_separators(value);
}

// An XDG user folder ("MUSIC", "DOCUMENTS", ...): the variable XDG_<key>_DIR, else the entry
// in user-dirs.dirs, read afresh on every call so an edit shows at once.
std::optional<std::string> user_dir(const PathEnvironment& env, std::string_view key) {
  const std::string name = "XDG_" + std::string(key) + "_DIR";
  if (auto value = env.variable(name); value && absolute(*value)) return without_trailing_separators(*value);
  auto config = xdg_base(env, "XDG_CONFIG_HOME", ".config");
  if (config) {
    // A missing or unreadable file leaves the stream failed, so the loop reads nothing and the
    // desktop default or nullopt follows.
    std::ifstream file(std::filesystem::path(*config) / "user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
      const auto start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line[start] == '#') continue;
      const std::string_view entry = std::string_view(line).substr(start);
      // The name must be followed at once by `=`: neither "XDG_MUSIC_DIR_X=" nor "XDG_MUSIC_DIR ="
      // matches.
      if (!entry.starts_with(name) || entry.size() <= name.size() || entry[name.size()] != '=') continue;
      std::string_view value = entry.substr(name.size() + 1);
      const auto end = value.find_last_not_of(" \t\r");
      value = end == std::string_view::npos ? std::string_view() : value.substr(0, end + 1);
      // The first matching line decides, even when its value is refused. A refused value returns
      // nullopt here and skips the desktop default.
      return user_dir_value(env, value);
    }
  }
  // The desktop is the one user folder with a conventional default.
  if (key == "DESKTOP") {
    // With home /home/u this gives /home/u/Desktop.
    if (auto base = home(env)) return *base + "/Desktop";
  }
  return std::nullopt;
}

std::optional<std::string> password_home() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it has no size hint; 16384 bytes are used then.
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with `found` null when the user has no entry, so both results are
  // checked.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

}  // namespace

std::string_view base_directory_name(BaseDirectory dir) { return row(dir).name; }
std::string_view location_variable(BaseDirectory dir) { return row(dir).variable; }

std::optional<BaseDirectory> base_directory_for_variable(std::string_view text) {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    // Row index i stands for enum value i + 1.
    if (kRows[i].variable == text) return static_cast<BaseDirectory>(i + 1);
  }
  return std::nullopt;
}

BaseDirectory read(const json::Value& value, json::Tag<BaseDirectory>) {
  // Built once, on first use: "one of `1`, `2`, ..., `20`".
  static const std::string expected = [] {
    std::string text = "one of ";
    for (std::uint16_t i = 1; i <= kBaseDirectoryCount; ++i) {
      if (i > 1) text += ", ";
      text += "`" + std::to_string(i) + "`";
    }
    return text;
  }();
  // The u16 read rejects anything that is not an integer in 0..65535; the narrower 1..20 check
  // follows.
  const auto number = json::read_integer(value, 0, 65535, "u16");
  if (number < 1 || number > kBaseDirectoryCount) json::fail_value(value, expected);
  return static_cast<BaseDirectory>(number);
}

std::shared_ptr<PathEnvironment> PathEnvironment::from_process() {
  return std::make_shared<PathEnvironment>(
      [](std::string_view name) -> std::optional<std::string> {
        const std::string key(name);
        // Any value from getenv wins, even an empty one. The password database is asked only when
        // HOME is unset, so an empty HOME still ends as nullopt through variable().
        if (const char* value = std::getenv(key.c_str())) return std::string(value);
        if (name == "HOME") return password_home();
        return std::nullopt;
      },
      []() -> Result<std::string> {
        std::error_code error;
        // Resolves the /proc link to the executable's real path.
        auto path = std::filesystem::canonical("/proc/self/exe", error);
        if (error) return io_error(error);
        return path.string();
      });
}

const std::shared_ptr<PathEnvironment>& PathEnvironment::process() {
  // A function-local static, initialised once even under concurrent first calls.
  static const std::shared_ptr<PathEnvironment> env = from_process();
  return env;
}

std::optional<std::string> PathEnvironment::variable(std::string_view name) const {
  auto value = variable_(name);
  // An empty value counts as unset for every caller of variable().
  if (value && value->empty()) return std::nullopt;
  return value;
}

Result<std::string> PathEnvironment::program_folder() const {
  // call_once runs the lookup a single time, even with concurrent first calls. Later calls return
  // the stored result, a failure included, so a failed lookup is not repeated.
  std::call_once(program_once_, [&] {
    auto path = program_path_();
    if (!path) {
      program_folder_.emplace(std::move(path).error());
      return;
    }
    auto folder = paths::parent(paths::posix_rules(), path.value());
    // /opt/app/bin/tool gives /opt/app/bin; a path with no parent is kept as it is.
    program_folder_.emplace(folder ? std::move(*folder) : path.value());
  });
  return *program_folder_;
}

Result<std::optional<std::string>> locate_base_folder(const PathEnvironment& env, std::string_view identifier,
                                                      BaseDirectory dir) {
  using Folder = std::optional<std::string>;
  switch (dir) {
    case BaseDirectory::Audio: return user_dir(env, "MUSIC");
    case BaseDirectory::Cache: return xdg_base(env, "XDG_CACHE_HOME", ".cache");
    case BaseDirectory::Config: return xdg_base(env, "XDG_CONFIG_HOME", ".config");
    case BaseDirectory::Data:
    // Data and LocalData resolve to the same folder.
    case BaseDirectory::LocalData: return xdg_base(env, "XDG_DATA_HOME", ".local/share");
    case BaseDirectory::Desktop: return user_dir(env, "DESKTOP");
    case BaseDirectory::Document: return user_dir(env, "DOCUMENTS");
    case BaseDirectory::Download: return user_dir(env, "DOWNLOAD");
    case BaseDirectory::Executable: return xdg_base(env, "XDG_BIN_HOME", ".local/bin");
    case BaseDirectory::Font: {
      auto data = xdg_base(env, "XDG_DATA_HOME", ".local/share");
      // With the data folder at /home/u/.local/share this gives /home/u/.local/share/fonts.
      return data ? Folder(*data + "/fonts") : Folder();
    }
    case BaseDirectory::Home: return home(env);
    case BaseDirectory::Picture: return user_dir(env, "PICTURES");
    case BaseDirectory::Public: return user_dir(env, "PUBLICSHARE");
    case BaseDirectory::Runtime: {
      auto value = env.variable("XDG_RUNTIME_DIR");
      // The runtime folder has no default: it is nullopt when the variable is unset, empty or
      // relative.
      return value && absolute(*value) ? Folder(without_trailing_separators(*value)) : Folder();
    }
    case BaseDirectory::Template: return user_dir(env, "TEMPLATES");
    case BaseDirectory::Video: return user_dir(env, "VIDEOS");
    case BaseDirectory::Resource: {
      auto folder = env.program_folder();
      // Resource is the only case that returns an error.
      if (!folder) return std::move(folder).error();
      return Folder(std::move(folder).value());
    }
    case BaseDirectory::App:
    case BaseDirectory::Log: {
      auto config = xdg_base(env, "XDG_CONFIG_HOME", ".config");
      if (!config) return Folder();
      std::string app = paths::posix_rules().append_path(*config, identifier);
      // With config /home/u/.config and identifier "app", App is /home/u/.config/app and Log is
      // /home/u/.config/app/logs.
      return dir == BaseDirectory::App ? Folder(app) : Folder(app + "/logs");
    }
    case BaseDirectory::Temp: {
      auto value = env.variable("TMPDIR");
      // TMPDIR is taken as given, with no absolute check; /tmp is used when it is unset or empty.
      return Folder(value ? *value : std::string("/tmp"));
    }
  }
  // Reached only for a value outside the enum.
  return Folder();
}

}  // namespace quillory
