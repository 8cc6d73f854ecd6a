/*
 * Performs one HTTP exchange through libcurl, with functions taken from the dynamically loaded
 * table. exchange builds the header list, proxy settings, timeouts and request method on a fresh
 * easy handle, then runs it. A Transfer is shared through user pointers with three callbacks:
 * on_header and on_body collect the response, and on_progress enforces the idle read limit. A
 * libcurl error code is turned into a NetworkFailure by failure. On success the status and any
 * redirect URL are added to the collected response.
 */
#include "services/http/curl_transport.hpp"

#include <curl/curl.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "services/http/curl_library.hpp"
#include "services/http/http_errors.hpp"
#include "services/paths/io_error.hpp"

namespace quillory::http {
namespace {

using Clock = std::chrono::steady_clock;

// The cleanup functions come from the loaded table rather than a linked library, so each deleter
// carries the table.
struct EasyDeleter {
  const CurlLibrary* curl;
  void operator()(CURL* easy) const { curl->easy_cleanup(easy); }
};
struct ListDeleter {
  const CurlLibrary* curl;
  void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// What the callbacks collect during one exchange.
struct Transfer {
  const CurlLibrary* curl = nullptr;
  CURL* easy = nullptr;
  RawResponse response;
  std::string status_line;  // of the last response head, the proxy's included
  // The longest wait for new bytes once the connection is up.
  std::chrono::milliseconds read_limit{0};
  // Moved forward by every header or body callback and by every progress call before the
  // connection is up.
  Clock::time_point last_activity = Clock::now();
  // Byte counts from the previous progress call; a change shows that data moved.
  curl_off_t last_down = 0;
  curl_off_t last_up = 0;
  // Set when on_progress aborts the transfer, so that failure can report a time-out instead of a
  // callback abort.
  bool read_timed_out = false;

  void touch() { last_activity = Clock::now(); }
};

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  transfer->touch();
  const std::size_t length = size * count;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new head (after an interim 1xx answer or a proxy's CONNECT answer) replaces the last.
    transfer->status_line = std::string(line);
    transfer->response.headers.clear();
  } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    if (!transfer->response.headers.empty()) {
      auto& value = transfer->response.headers.back().second;
      value += " ";
      value += trim(line);
    }
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer->response.headers.emplace_back(std::string(line.substr(0, colon)),
                                            std::string(trim(line.substr(colon + 1))));
  }
  // Returning less than the length given would make libcurl abort the transfer.
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  transfer->touch();
  transfer->response.body.append(data, size * count);
  return size * count;
}

// Enforces the limit on waiting for the next bytes, which libcurl has no option for. The clock
// starts once the connection is up; until then the connect limit applies.
int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  // CURLINFO_PRETRANSFER_TIME_T stays 0 until the connection is ready. Until then every call
  // resets the clock, so the connect limit applies alone.
  auto* transfer = static_cast<Transfer*>(user);
  curl_off_t connected = 0;
  transfer->curl->easy_getinfo(transfer->easy, CURLINFO_PRETRANSFER_TIME_T, &connected);
  if (connected == 0 || down != transfer->last_down || up != transfer->last_up) {
    transfer->last_down = down;
    transfer->last_up = up;
    if (connected == 0) transfer->touch();
    return 0;
  }
  // A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK.
  if (Clock::now() - transfer->last_activity > transfer->read_limit) {
    transfer->read_timed_out = true;
    return 1;
  }
  return 0;
}

// The libcurl timeout options take a long in milliseconds, and 0 means no limit. A limit that is
// used up or negative becomes 1 ms rather than unlimited, and anything above 2147483647 ms is
// capped there.
long clamp_ms(std::chrono::milliseconds limit) {
  const auto count = limit.count();
  if (count < 1) return 1;
  if (count > 0x7FFFFFFF) return 0x7FFFFFFF;
  return static_cast<long>(count);
}

std::string timed_out_text() { return os_error_text(ETIMEDOUT); }

// The proxy's status from its answer to CONNECT: "403 Forbidden".
std::string proxy_status(const Transfer& transfer, long code) {
  const std::string& line = transfer.status_line;
  const auto space = line.find(' ');
  // "HTTP/1.1 403 Forbidden" yields "403 Forbidden". A line with no space, or nothing after its
  // first space, yields only the numeric code.
  if (space != std::string::npos && space + 1 < line.size()) return line.substr(space + 1);
  return std::to_string(code);
}

Error failure(CURLcode code, const char* message, const Transfer& transfer) {
  // The error buffer filled by libcurl is preferred, and the generic text for the code is used
  // when it is empty.
  std::string detail = message[0] != '\0' ? std::string(message) : std::string(transfer.curl->easy_strerror(code));
  long connect_code = 0;
  transfer.curl->easy_getinfo(transfer.easy, CURLINFO_HTTP_CONNECTCODE, &connect_code);
  // A CONNECT answer of 300 or more from the proxy takes precedence over whatever code the
  // transfer ended with.
  if (connect_code >= 300) return network_error(NetworkFailure::ProxyConnect, proxy_status(transfer, connect_code));
  long os_errno = 0;
  transfer.curl->easy_getinfo(transfer.easy, CURLINFO_OS_ERRNO, &os_errno);
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return network_error(NetworkFailure::Io, timed_out_text());
    case CURLE_ABORTED_BY_CALLBACK:
      if (transfer.read_timed_out) return network_error(NetworkFailure::Io, timed_out_text());
      return network_error(NetworkFailure::Io, detail);
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      // Chunked-encoding errors arrive under these transport codes, so the message text decides
      // between an invalid response and an I/O failure.
      if (detail.find("Chunked-Encoded") != std::string::npos) {
        const bool size = detail.find("(1)") != std::string::npos || detail.find("(2)") != std::string::npos;
        return network_error(NetworkFailure::InvalidResponse, size ? "invalid chunk size" : "invalid chunk");
      }
      // When the system reported an errno, its text replaces libcurl's message.
      return network_error(NetworkFailure::Io, os_errno != 0 ? os_error_text(static_cast<int>(os_errno)) : detail);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_BAD_CONTENT_ENCODING:
      return network_error(NetworkFailure::Io, detail);
    case CURLE_WEIRD_SERVER_REPLY: {
      // Matching "eader" finds both "Header" and "header" in the message.
      const bool header = detail.find("eader") != std::string::npos;
      return network_error(NetworkFailure::InvalidResponse, header ? "invalid header" : "invalid status line");
    }
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return network_error(NetworkFailure::Tls, detail);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      // Both codes report the same fixed text.
      return network_error(NetworkFailure::Url, "Invalid base URL");
    default:
      return network_error(NetworkFailure::Http, detail);
  }
}

// libcurl reads "Name:" as "send no such header" and "Name;" as "send it empty".
std::string header_line(const std::string& name, const std::string& value) {
  // A value of "" gives "Name;", and a value of "x" gives "Name: x".
  return value.empty() ? name + ";" : name + ": " + value;
}

// The list's deleter carries the library that appends to it as well.
bool append(HeaderList& list, const std::string& line) {
  curl_slist* grown = list.get_deleter().curl->slist_append(list.get(), line.c_str());
  if (grown == nullptr) return false;
  (void)list.release();
  list.reset(grown);
  return true;
}

}  // namespace

CurlTransport::CurlTransport(TransportSettings settings) : settings_(std::move(settings)) {}

// Yields "libcurl/0" when the library cannot be loaded or reports no version.
std::string CurlTransport::product_token() {
  const auto curl = curl_library();
  const curl_version_info_data* info = curl ? (*curl)->version_info(CURLVERSION_NOW) : nullptr;
  return std::string("libcurl/") + (info != nullptr && info->version != nullptr ? info->version : "0");
}

std::optional<std::string> CurlTransport::env(std::string_view name) const {
  // A configured lookup replaces the process environment completely.
  if (settings_.environment) return settings_.environment(name);
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Result<RawResponse> CurlTransport::exchange(const Exchange& exchange) const {
  const auto loaded = curl_library();
  if (!loaded) return network_error(NetworkFailure::Io, loaded.error());
  const CurlLibrary& curl = **loaded;
  // Each exchange gets its own easy handle, freed through the table on every return path.
  EasyHandle easy(curl.easy_init(), EasyDeleter{&curl});
  if (!easy) return network_error(NetworkFailure::Io, "the HTTP client could not be set up");
  CURL* h = easy.get();
  Transfer transfer;
  transfer.curl = &curl;
  transfer.easy = h;
  transfer.read_limit = exchange.read_limit;
  // libcurl writes error text here during the transfer. The buffer must outlive easy_perform,
  // which it does as a local of this function.
  char message[CURL_ERROR_SIZE] = {};

  // The header block goes out exactly as planned. libcurl writes its own "Host", "Accept",
  // "Expect" and proxy headers with capitals unless told otherwise: an empty "Name:" entry
  // suppresses one, and a cleared "Host:" first lets the lower-case "host" line through.
  HeaderList headers(nullptr, ListDeleter{&curl});
  // These suppressing entries come first, before the caller's headers.
  bool appended = append(headers, "Host:") && append(headers, "Expect:") && append(headers, "Proxy-Connection:");
  bool has_content_type = false;
  if (exchange.headers != nullptr) {
    for (const auto& [name, value] : *exchange.headers) {
      // Only an exact lower-case "content-type" name counts as the caller's own.
      has_content_type = has_content_type || name == "content-type";
      appended = appended && append(headers, header_line(name, value));
    }
  }
  // Without this entry libcurl would add a Content-Type of its own to a request with a body.
  if (!has_content_type) appended = appended && append(headers, "Content-Type:");
  // One failed append fails the whole exchange before any connection is made.
  if (!appended) return network_error(NetworkFailure::Io, "out of memory");

  // Proxies come from the variables in either letter case, looked up for every request; an
  // explicit (possibly empty) setting keeps libcurl from reading the environment by itself.
  const auto either_case = [&](std::string_view lower, std::string_view upper) {
    auto value = env(lower);
    // The lower-case variable wins unless it is unset or empty. If neither is set, the result is
    // "", which libcurl reads as "no proxy".
    if (!value || value->empty()) value = env(upper);
    return value.value_or("");
  };
  const std::string proxy = exchange.scheme == "https" ? either_case("https_proxy", "HTTPS_PROXY")
                                                       : either_case("http_proxy", "HTTP_PROXY");
  const std::string no_proxy = either_case("no_proxy", "NO_PROXY");

  auto connect_limit = exchange.connect_limit;
  std::optional<std::chrono::milliseconds> overall;
  if (exchange.deadline) {
    // With a deadline 3 s away and a 10 s connect limit, both the connect and overall timeouts
    // become 3000 ms. A deadline already passed fails before anything is opened.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*exchange.deadline - Clock::now());
    if (left.count() <= 0) return network_error(NetworkFailure::Io, timed_out_text());
    overall = left;
    if (left < connect_limit) connect_limit = left;
  }

  curl.easy_setopt(h, CURLOPT_ERRORBUFFER, message);
  curl.easy_setopt(h, CURLOPT_URL, exchange.url.c_str());
  curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its time-outs, as it must when exchanges run on several
  // threads.
  curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // These two settings give each exchange a new connection and close it afterwards.
  curl.easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
  curl.easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  // Redirects are not followed; a Location target is returned in redirect_url instead.
  curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // Dot segments in the URL path are sent unchanged instead of being collapsed.
  curl.easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
  // Turns on decoding; the header itself is the lower-case one of the header block.
  curl.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  curl.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, clamp_ms(connect_limit));
  if (overall) curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, clamp_ms(*overall));
  curl.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (settings_.ca_file) curl.easy_setopt(h, CURLOPT_CAINFO, settings_.ca_file->c_str());
  curl.easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
  curl.easy_setopt(h, CURLOPT_NOPROXY, no_proxy.c_str());
  curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl.easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl.easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl.easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

  const std::string& method = exchange.method;
  if (exchange.body != nullptr) {
    // Setting the size first lets a body containing zero bytes be sent whole, since libcurl does
    // not measure the data by its terminator.
    curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(exchange.body->size()));
    curl.easy_setopt(h, CURLOPT_POSTFIELDS, exchange.body->data());
    // POSTFIELDS makes the request a POST, so any other verb with a body is sent through
    // CURLOPT_CUSTOMREQUEST.
    if (method != "POST") curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "HEAD") {
    // NOBODY makes libcurl send HEAD and not wait for a body.
    curl.easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    curl.easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // A GET-style request without a body is still sent under the caller's verb.
    if (method != "GET") curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  const CURLcode code = curl.easy_perform(h);
  if (code != CURLE_OK) return failure(code, message, transfer);

  long status = 0;
  curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // The code is read from the final response head, after any 1xx or CONNECT answers.
  transfer.response.status = static_cast<std::uint16_t>(status);
  char* redirect = nullptr;
  // libcurl reports the absolute target of a Location header even though it was not followed.
  if (curl.easy_getinfo(h, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect != nullptr) {
    transfer.response.redirect_url = std::string(redirect);
  }
  return std::move(transfer.response);
}

}  // namespace quillory::http
