/*
 * Opens libcurl with dlopen at most once per process and fills a table of its entry points. load
 * opens the library, takes every symbol and runs curl_global_init. curl_library runs load under
 * std::call_once and hands every caller the same cached result, whether a table or an error text.
 */
#include "services/http/curl_library.hpp"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace quillory::http {
namespace {

// The soname of the ABI that <curl/curl.h> describes; it has not changed since libcurl 7.16.
constexpr const char* kLibraryName = "libcurl.so.4";

template <typename Function>
bool take(void* handle, const char* name, Function& out) {
  // dlsym returns a plain pointer, which is cast to the table field's exact function type.
  out = reinterpret_cast<Function>(dlsym(handle, name));
  return out != nullptr;
}

Result<const CurlLibrary*, std::string> load() {
  static CurlLibrary library;
  // Never closed: the library keeps global state and threads of its own for as long as the
  // process lives.
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return std::string("the HTTP client library could not be loaded: ") + (reason ? reason : kLibraryName);
  }
  // The && chain stops at the first symbol that cannot be found.
  const bool complete = take(handle, "curl_easy_init", library.easy_init) &&
                        take(handle, "curl_easy_cleanup", library.easy_cleanup) &&
                        take(handle, "curl_easy_setopt", library.easy_setopt) &&
                        take(handle, "curl_easy_getinfo", library.easy_getinfo) &&
                        take(handle, "curl_easy_perform", library.easy_perform) &&
                        take(handle, "curl_easy_strerror", library.easy_strerror) &&
                        take(handle, "curl_slist_append", library.slist_append) &&
                        take(handle, "curl_slist_free_all", library.slist_free_all) &&
                        take(handle, "curl_version_info", library.version_info);
  // curl_global_init is needed only for the single call below, so it stays out of the table.
  decltype(&::curl_global_init) global_init = nullptr;
  if (!complete || !take(handle, "curl_global_init", global_init)) {
    return std::string("the HTTP client library lacks an entry point: ") + kLibraryName;
  }
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    return std::string("the HTTP client library could not be initialised");
  }
  return &library;
}

}  // namespace

Result<const CurlLibrary*, std::string> curl_library() {
  static std::once_flag once;
  // Starts as an error with empty text and is overwritten once by load. A failure is cached and
  // never retried.
  static Result<const CurlLibrary*, std::string> loaded = std::string();
  std::call_once(once, [] { loaded = load(); });
  return loaded;
}

}  // namespace quillory::http
