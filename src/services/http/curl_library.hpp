#pragma once
// libcurl, opened on the first HTTP request instead of at start-up. The library brings its TLS
// and directory stacks with it (OpenSSL, GnuTLS, p11-kit, LDAP, SSH...): a dozen libraries and
// several megabytes of resident memory for a module that many pages never call.
#include <curl/curl.h>

#include <string>

#include "base/error.hpp"

namespace quillory::http {

// The entry points the transport uses, taken from the loaded library.
struct CurlLibrary {
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_version_info) version_info;
};

// Any thread. Loads and initialises the library on the first call; later calls return the same
// table, or the same reason why the library could not be loaded.
Result<const CurlLibrary*, std::string> curl_library();

}  // namespace quillory::http
