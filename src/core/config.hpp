#pragma once
// The configuration compiled into the program. Built once by the process entry, then shared
// read-only through one `std::shared_ptr<const BuiltinConfig>` for the life of the process.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/api/theme.hpp"

namespace quillory {

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release;  // empty when absent
  std::string build;        // empty when absent
  std::string to_string() const;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};
// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; nullopt when the text is not a version.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct PackageInfo {
  std::string product_name;
  std::string version_text;
  SemanticVersion version;
  std::string authors;
  std::string description;
};

// What a window opens: a path inside the application, or an absolute external URL.
struct AppPath {
  std::string path;
  friend bool operator==(const AppPath&, const AppPath&) = default;
};
struct ExternalUrl {
  std::string url;
  friend bool operator==(const ExternalUrl&, const ExternalUrl&) = default;
};
using WindowUrl = std::variant<AppPath, ExternalUrl>;


// The settings of one window. Field names follow the page-facing record.
struct WindowConfig {
  std::string label = "main";
  WindowUrl url = AppPath{"index.html"};
  bool fileDropEnabled = true;
  bool center = false;
  std::optional<double> x, y;
  double width = 800, height = 600;
  std::optional<double> minWidth, minHeight;
  std::optional<double> maxWidth, maxHeight;
  bool resizable = true;
  std::string title = "Bridge App";
  bool fullscreen = false;
  bool focus = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool alwaysOnTop = false;
  bool skipTaskbar = false;
  std::optional<Theme> theme;
};

struct ScopePatterns {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

// One argument position of a named command: a fixed text, or a validator (a regular
// expression) that the page's item at that position must match.
struct CommandArgumentSetting {
  bool validator = false;
  std::string text;  // the fixed text, or the validator's expression
};

struct NamedCommandSetting {
  std::string name;
  std::string program;
  bool sidecar = false;
  // Absent: the page may pass any arguments.
  std::optional<std::vector<CommandArgumentSetting>> args;
};

struct ShellScopeSettings {
  std::optional<std::string> open_pattern;           // validation pattern of the system opener
  std::vector<NamedCommandSetting> named_commands;   // none in this build
};

struct UpdaterConfig {
  bool active = false;
  bool dialog = true;
  std::vector<std::string> endpoints;
  std::string public_key;
  std::string windows_install_mode = "passive";
};

struct PackagingConfig {
  bool active = true;
  std::vector<std::string> icons;
  std::optional<std::string> fixed_webview_runtime_path;
  bool windows_timestamp_protocol = false;
  bool windows_allow_downgrades = true;
  std::string macos_minimum_system_version = "10.13";
  // The auxiliary programs shipped beside the program that the shell module may run; none here.
  std::vector<std::string> external_bin;
};

struct BuiltinConfig {
  PackageInfo package;
  std::string identifier;
  std::vector<WindowConfig> windows;
  // The remote application address: https, path "/". Windows with an application path
  // resolve against it.
  std::string app_url;
  std::string dev_path;
  // Page scripts.
  bool global_api_object = false;
  bool freeze_prototype = false;
  std::string pattern = "brownfield";
  std::optional<std::string> content_security_policy;
  // Scopes, all empty here; the scope objects built from them grow at run time.
  ScopePatterns fs_scope;
  ScopePatterns asset_scope;
  std::vector<std::string> http_scope;
  ShellScopeSettings shell_scope;
  UpdaterConfig updater;
  PackagingConfig packaging;
  bool macos_private_api = false;

  // The application origin the page scripts carry and the dispatcher compares with: the
  // application address's origin as a browser writes it (lower-case scheme and host, ASCII host,
  // no default port), so that it equals `window.origin` of the application's pages.
  std::string app_origin() const;
};

// The host shell's own version, reported to pages; independent of the application's version.
inline constexpr std::string_view kBridgeVersion = "1.0.0";

// Builds the one configuration of this program. `app_url` is the build-time address.
std::shared_ptr<const BuiltinConfig> make_builtin_config(std::string app_url);
// The build-time application address (QUILLORY_APP_URL).
std::string_view compiled_app_url();

}  // namespace quillory
