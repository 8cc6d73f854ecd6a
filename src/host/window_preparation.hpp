#pragma once
// Turning a window's settings into a window ready to be built: its label, address, icon, menu,
// page scripts and web view data folder. Everything here is free of the toolkit.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "host/schemes/asset_scheme.hpp"
#include "core/config.hpp"
#include "core/window_registry.hpp"

namespace quillory {

// Letters and numbers in the Unicode sense, "-", "/", ":" and "_"; the empty label passes.
bool is_valid_window_label(std::string_view label);
// The runtime error that an invalid label fails with.
Result<Unit> check_window_label(std::string_view label);

struct WindowLocation {
  std::string url;
  // Local windows get the page scripts, the request handler and the URL schemes.
  bool local = false;
};
// Application paths resolve against `app_url` ("index.html" is `app_url` itself) and make a
// local window while they stay on the application's origin; one that leads elsewhere makes an
// external window. External URLs are taken as they are. Data URLs are refused.
Result<WindowLocation> decide_window_url(const WindowUrl& url, std::string_view app_url);

// The origin a window's page is served under, as the URL schemes announce it: for "http",
// "https" (and "blob") URLs the origin a browser gives the document, written the same way
// (lower case, ASCII host, no default port; "null" when opaque); for any other scheme S the
// name "https://S.localhost".
std::string page_origin(std::string_view url);

// Makes the other pages forget a destroyed window.
std::string window_removal_script(std::string_view label);

// The per-user local data folder: $XDG_DATA_HOME, else ~/.local/share; nullopt when neither
// can be resolved.
std::optional<std::filesystem::path> local_data_folder();

struct WindowIcon {
  std::string_view rgba;  // rows top to bottom, 4 bytes a pixel
  int width = 0;
  int height = 0;
};

struct PreparedWindow {
  WindowConfig settings;
  std::string url;
  bool local = false;
  std::string origin;
  // Scripts 2 to 4 of the page scripts; empty for a window that is not local.
  std::vector<std::string> page_scripts;
  WindowIcon icon;
  bool application_menu = true;
  // Where the web view keeps cookies, storage and cache; unset when no folder could be named.
  std::optional<std::filesystem::path> data_folder;
  // Decides the "asset" scheme's requests of a local window; unset, nothing is permitted.
  schemes::AssetPermits asset_permits;
};

// Prepares one window. `labels` are the labels of all windows, including those being created
// together with this one. Creates the data folder when it is missing.
Result<PreparedWindow> prepare_window(WindowConfig settings, const std::vector<std::string>& labels,
                                      const WindowRegistry& registry, const BuiltinConfig& config);

}  // namespace quillory
