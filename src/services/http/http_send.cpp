/*
 * Sends one request and follows its redirections as a loop of hops, each hop a fresh exchange
 * through the transport. Every hop checks its URL again, rebuilds the header plan for that URL
 * (host, credentials from user information, content headers only while a body remains) and shares
 * one deadline taken before the first hop. A redirection response is checked for a usable target,
 * may turn the request into a body-less GET, and strips credential headers when it leaves the
 * origin. A non-redirection response or any transport failure ends the loop as the result.
 */
#include "services/http/http_send.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "services/http/http_errors.hpp"
#include "services/http/http_wire.hpp"

namespace quillory::http {
namespace {

// The statuses treated as redirections; any other status, 304 included, is returned as the final
// response.
bool is_redirection(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool same_origin(const Url& a, const Url& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port_or_default() == b.port_or_default();
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// `names` must be given in lower case, since only the header's name is lowered before the
// comparison.
void drop_headers(HeaderPairs& headers, std::initializer_list<std::string_view> names) {
  std::erase_if(headers, [&](const auto& header) {
    const std::string name = lower(header.first);
    return std::find(names.begin(), names.end(), name) != names.end();
  });
}

// The URL failures of the client: it speaks HTTP and HTTPS to a host, nothing else.
std::optional<Error> unusable_url(const Url& url) {
  // Runs on every hop, so a redirection target without a host is refused here even though its
  // scheme was already checked.
  if (url.has_opaque_path) return network_error(NetworkFailure::Url, "Invalid base URL");
  if (!url.host || url.host->kind == HostKind::Empty) return network_error(NetworkFailure::Url, "URL is missing a host");
  if (url.scheme != "http" && url.scheme != "https") {
    return network_error(NetworkFailure::Url, "URL scheme is not supported");
  }
  return std::nullopt;
}

}  // namespace

Result<RawResponse> send_following_redirections(const CurlTransport& transport, OutgoingRequest request) {
  using Clock = std::chrono::steady_clock;
  // Set once before the first hop, so all hops together share one time budget; with no timeout
  // there is no overall deadline and each wait for bytes gets the default read limit.
  std::optional<Clock::time_point> deadline;
  auto read_limit = kReadLimit;
  if (request.timeout) {
    // The same duration also bounds each wait for bytes, for example a timeout of 2.5 s gives 2500
    // ms per wait and a deadline 2500 ms after this point.
    read_limit = request.timeout->to_milliseconds();
    deadline = Clock::now() + read_limit;
  }
  const std::string user_agent = CurlTransport::product_token();
  Url url = std::move(request.url);
  // `redirections` counts the hops already followed; the exchange at count 0 is the original
  // request.
  for (int redirections = 0;; ++redirections) {
    if (auto error = unusable_url(url)) return std::move(*error);
    HeaderPlan plan;
    plan.host = host_header_value(url);
    plan.page = &request.page_headers;
    // Taken from the current hop's URL, so user information in a redirection target produces its
    // own authorization.
    plan.authorization = basic_authorization(url);
    // Once a redirection drops the body, later hops send neither content-type nor content-length.
    if (request.body) {
      plan.content_type = request.content_type;
      plan.content_length = request.body->size();
    }
    plan.user_agent = user_agent;
    const HeaderPairs lines = request_header_lines(plan);

    Exchange exchange;
    exchange.method = request.method;
    // The extra query pairs go only to the first URL; a redirection target is sent with exactly
    // the query it names.
    exchange.url = url_for_sending(url, redirections == 0 ? request.query : HeaderPairs{});
    exchange.scheme = url.scheme;
    exchange.headers = &lines;
    exchange.body = request.body ? &*request.body : nullptr;
    exchange.connect_limit = kConnectLimit;
    exchange.read_limit = read_limit;
    exchange.deadline = deadline;
    auto response = transport.exchange(exchange);
    // A failed exchange and every non-redirection status end the loop here with the transport's
    // result unchanged.
    if (!response || !is_redirection(response->status)) return response;

    // Checked only after a redirection response arrives, so five redirections are followed and a
    // sixth redirection response fails: the exchanges at counts 0 to 5 make six in all.
    if (redirections == kMaxRedirections) return network_error(NetworkFailure::TooManyRedirections);
    const bool has_location = std::any_of(response->headers.begin(), response->headers.end(),
                                          [](const auto& header) { return lower(header.first) == "location"; });
    // Both a "location" header and the transport's resolved target are required; either one alone
    // fails.
    if (!has_location || !response->redirect_url) {
      return network_error(NetworkFailure::InvalidResponse, "missing or invalid location header");
    }
    auto next = parse_url(*response->redirect_url);
    if (!next || (next->scheme != "http" && next->scheme != "https")) {
      return network_error(NetworkFailure::InvalidResponse, "invalid redirection url");
    }
    const std::uint16_t status = response->status;
    // A 303 turns every method but HEAD into GET, while 301 and 302 do so only for POST, so a PUT
    // answered with 302 is re-sent as PUT with its body.
    if ((status == 303 && request.method != "HEAD") ||
        ((status == 301 || status == 302) && request.method == "POST")) {
      request.method = "GET";
      request.body.reset();
      drop_headers(request.page_headers, {"content-type"});
    }
    // Credentials meant for one origin do not travel to another.
    if (!same_origin(url, *next)) drop_headers(request.page_headers, {"authorization", "cookie", "proxy-authorization"});
    // The rewritten method, body and page headers carry into the next hop, and with them every
    // change made above.
    url = std::move(next).value();
  }
}

}  // namespace quillory::http
