/*
 * Creates one web context per data folder on first request and returns the cached one afterwards;
 * without a folder every caller shares WebKit's default context.
 */
#include "platform/gtk/web_contexts.hpp"

namespace quillory::gtk {

WebKitWebContext* WebContexts::for_folder(const std::optional<std::filesystem::path>& folder) {
  if (!folder) return webkit_web_context_get_default();
  // Paths compare lexically, so two spellings of one folder yield separate contexts.
  if (auto it = contexts_.find(*folder); it != contexts_.end()) return it->second.get();

  const std::string data = folder->string();
  const std::string cache = (*folder / "cache").string();
  auto manager = adopt_object(webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                              "base-cache-directory", cache.c_str(), nullptr));
  // Cookies live in memory unless the cookie manager is given a file.
  const std::string cookies = (*folder / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager.get()),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  auto context = adopt_object(webkit_web_context_new_with_website_data_manager(manager.get()));
  WebKitWebContext* raw = context.get();
  // The map holds the adopted reference; callers receive a borrowed pointer.
  contexts_.emplace(*folder, std::move(context));
  return raw;
}

}  // namespace quillory::gtk
