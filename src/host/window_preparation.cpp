/*
 * Turns a window's settings into a PreparedWindow that can be built. prepare_window refuses a
 * label already in the registry, resolves the address with decide_window_url and derives the page
 * origin with page_origin. It then checks the built-in icon, builds page scripts only for local
 * windows and creates the per-user web view data folder. decide_window_url and page_origin work
 * together: a window stays local only while its resolved URL keeps the application's origin. The
 * label check, removal script and data folder lookup are standalone helpers.
 */
#include "host/window_preparation.hpp"

#include <cstdlib>
#include <system_error>

#include "base/names.hpp"
#include "bridge/page_scripts.hpp"
#include "core/url_join.hpp"
#include "quillory/resources.hpp"
#include "url/origin.hpp"

namespace quillory {
namespace {

constexpr int kIconSide = 128;

}  // namespace

bool is_valid_window_label(std::string_view label) { return events::is_valid_name(label); }

Result<Unit> check_window_label(std::string_view label) {
  if (is_valid_window_label(label)) return Unit{};
  return Error(ErrorKind::Runtime,
               "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.");
}

Result<WindowLocation> decide_window_url(const WindowUrl& url, std::string_view app_url) {
  WindowLocation location;
  if (const auto* path = std::get_if<AppPath>(&url)) {
    if (path->path == "index.html") {
      location.url = std::string(app_url);
    } else {
      auto joined = join_url(app_url, path->path);
      if (!joined) return Error(ErrorKind::InvalidUrl, "relative URL without a base");
      location.url = std::move(*joined);
    }
    // A path that leads off the application origin ("//other-host/page", or a whole URL) names
    // a foreign page, which must not get the bridge or the schemes.
    const std::string app_origin = page_origin(app_url);
    location.local = app_origin != url::kOpaqueOrigin && page_origin(location.url) == app_origin;
  } else {
    location.url = std::get<ExternalUrl>(url).url;
    const auto parts = split_url(location.url);
    // An external URL is local only when it uses the "bridge" scheme, whatever its host.
    location.local = parts && parts->scheme == "bridge";
  }
  // The check runs on the resolved URL, so it covers both application paths and external URLs.
  const auto parts = split_url(location.url);
  if (parts && parts->scheme == "data") {
    return Error(ErrorKind::InvalidWindowUrl,
                 "data URLs are not supported without the `window-data-url` feature.");
  }
  return location;
}

std::string page_origin(std::string_view url) {
  const auto parts = split_url(url);
  // A URL that cannot be split still gets a fixed origin, so every window has one.
  if (!parts) return "https://.localhost";
  if (parts->scheme == "http" || parts->scheme == "https" || parts->scheme == "blob") return url::origin_of(url);
  return "https://" + parts->scheme + ".localhost";
}

std::string window_removal_script(std::string_view label) {
  return "window.__BRIDGE_METADATA__.__windows = window.__BRIDGE_METADATA__.__windows.filter(w => w.label !== \"" +
         std::string(label) + "\");";
}

std::optional<std::filesystem::path> local_data_folder() {
  // Only absolute paths count; a relative or empty XDG_DATA_HOME falls through to HOME.
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home != nullptr && data_home[0] == '/') {
    return std::filesystem::path(data_home);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "share";
  }
  return std::nullopt;
}

Result<PreparedWindow> prepare_window(WindowConfig settings, const std::vector<std::string>& labels,
                                      const WindowRegistry& registry, const BuiltinConfig& config) {
  // Only windows already registered are checked here; `labels` is used for the page scripts, not
  // for duplicates.
  if (registry.find(settings.label)) return Error(ErrorKind::DuplicateLabel, settings.label);

  auto location = decide_window_url(settings.url, config.app_url);
  if (!location) return std::move(location).error();

  PreparedWindow window;
  window.url = std::move(location->url);
  window.local = location->local;
  window.origin = page_origin(window.url);

  window.icon = {resources::default_icon_rgba, kIconSide, kIconSide};
  // The icon must hold 128 × 128 × 4 = 65536 bytes, because its dimensions are fixed rather than
  // read from the data.
  if (window.icon.rgba.size() != static_cast<std::size_t>(kIconSide) * kIconSide * 4) {
    return Error(ErrorKind::InvalidIcon, "the default icon does not hold 128 x 128 RGBA pixels");
  }
  window.application_menu = true;

  if (window.local) window.page_scripts = build_page_scripts(settings.label, labels, config);

  // When no folder can be named, the field stays unset and preparation still succeeds; only a
  // failure to create the directories is an error.
  if (auto base = local_data_folder()) {
    window.data_folder = *base / config.identifier;
    std::error_code failure;
    std::filesystem::create_directories(*window.data_folder, failure);
    if (failure) return Error::io(failure.message());
  }
  // Settings are moved last because the label is still read above.
  window.settings = std::move(settings);
  return window;
}

}  // namespace quillory
