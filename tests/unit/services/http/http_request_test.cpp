// httpRequest end to end against loopback servers: the header rules as the server sees them,
// bodies, redirections, decoding, failures and their texts, file parts, TLS and proxies.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "../temp_tree.hpp"
#include "loopback_servers.hpp"
#include "services/http/http_request.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory::http {
namespace {

using quillory::testing::LoopbackServers;
using quillory::testing::LoopbackSocket;
using quillory::testing::TempTree;

// The request as the echoing server received it.
struct SeenRequest {
  std::string request_line;
  HeaderPairs headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (key == name) return value;
    }
    return std::nullopt;
  }
};

std::string body_text(const HttpResponseRecord& record) {
  if (const auto* text = std::get_if<std::string>(&record.data)) return *text;
  const auto& bytes = std::get<std::vector<std::uint8_t>>(record.data);
  return std::string(bytes.begin(), bytes.end());
}

SeenRequest seen(const HttpResponseRecord& record) {
  const std::string text = body_text(record);
  SeenRequest out;
  const auto head_end = text.find("\r\n\r\n");
  std::string_view head = std::string_view(text).substr(0, head_end);
  out.body = head_end == std::string::npos ? "" : text.substr(head_end + 4);
  bool first = true;
  while (!head.empty()) {
    const auto end = head.find("\r\n");
    const std::string_view line = head.substr(0, end);
    if (first) {
      out.request_line = std::string(line);
      first = false;
    } else {
      const auto colon = line.find(": ");
      out.headers.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + 2)));
    }
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 2);
  }
  return out;
}

// An environment without proxy variables, whatever the test process has.
std::optional<std::string> no_variables(std::string_view) { return std::nullopt; }

std::string error_of(const Result<HttpResponseRecord>& result) {
  return result.ok() ? "<status " + std::to_string(result->status) + ">" : result.error().value();
}

class HttpRequestTest : public ::testing::Test {
 protected:
  HttpRequestOptions options(std::string method, const std::string& url,
                             ResponseType type = ResponseType::Binary) {
    HttpRequestOptions out;
    out.method = std::move(method);
    auto parsed = parse_url(url);
    EXPECT_TRUE(parsed.ok()) << url;
    if (parsed) out.url = *parsed;
    out.response_type = type;
    return out;
  }
  Result<HttpResponseRecord> send(const HttpRequestOptions& request) { return http_request(deps, client, request); }
  Result<HttpResponseRecord> get(const std::string& url, ResponseType type = ResponseType::Binary) {
    return send(options("GET", url, type));
  }

  LoopbackServers& servers = LoopbackServers::get();
  ClientRegistry clients;
  ClientId client = clients.create({});
  UrlScope scope = UrlScope::build({"http://127.0.0.1:*", "https://127.0.0.1:*", "https://localhost:*"}).value();
  std::map<std::string, std::string, std::less<>> environment;
  CurlTransport transport{TransportSettings{servers.certificate(), [this](std::string_view name) {
                                              const auto it = environment.find(name);
                                              return it == environment.end() ? std::nullopt
                                                                             : std::optional(it->second);
                                            }}};
  TempTree tree;
  PathScope file_scope;
  HttpDeps deps{clients, scope, &file_scope, transport};
};

TEST_F(HttpRequestTest, HeaderRulesAsTheServerSeesThem) {
  auto request = options("GET", servers.http("/echo"));
  request.headers = {{"Connection", "keep-alive"}, {"User-Agent", "page-agent/1"}, {"Accept", "text/html"},
                     {"X-Custom", "a"},            {"Accept-Encoding", "br"},        {"Host", "evil.example"}};
  const auto response = send(request);
  ASSERT_TRUE(response.ok()) << error_of(response);
  const SeenRequest request_seen = seen(*response);
  EXPECT_EQ(request_seen.request_line, "GET /echo HTTP/1.1");
  const HeaderPairs expected = {{"host", "127.0.0.1:" + std::to_string(servers.http_port())},
                                {"user-agent", "page-agent/1"},
                                {"accept", "text/html"},
                                {"x-custom", "a"},
                                {"accept-encoding", "gzip, deflate"},
                                {"connection", "close"}};
  EXPECT_EQ(request_seen.headers, expected);
}

TEST_F(HttpRequestTest, DefaultHeaders) {
  const auto response = get(servers.http("/echo"));
  ASSERT_TRUE(response.ok()) << error_of(response);
  const HeaderPairs expected = {{"host", "127.0.0.1:" + std::to_string(servers.http_port())},
                                {"accept", "*/*"},
                                {"user-agent", CurlTransport::product_token()},
                                {"accept-encoding", "gzip, deflate"},
                                {"connection", "close"}};
  EXPECT_EQ(seen(*response).headers, expected);
  EXPECT_TRUE(CurlTransport::product_token().starts_with("libcurl/"));
}

TEST_F(HttpRequestTest, BodiesAndContentTypes) {
  struct Case {
    const char* label;
    std::string method;
    std::optional<RequestBody> body;
    HeaderPairs headers;
    std::string request_line;
    std::optional<std::string> content_type;
    std::optional<std::string> content_length;
    std::string sent;
  };
  const std::vector<std::uint8_t> bytes = {0, 1, 255};
  const Case cases[] = {
      {"Json", "POST", JsonBody{R"({"a":1})"}, {}, "POST /echo HTTP/1.1", "application/json; charset=utf-8", "7",
       R"({"a":1})"},
      {"JsonWithPageType", "post", JsonBody{"1"}, {{"Content-Type", "text/plain"}}, "POST /echo HTTP/1.1",
       "text/plain", "1", "1"},
      {"Text", "PUT", TextBody{"hello"}, {}, "PUT /echo HTTP/1.1", std::nullopt, "5", "hello"},
      {"Bytes", "PATCH", BytesBody{bytes}, {}, "PATCH /echo HTTP/1.1", std::nullopt, "3", std::string("\0\1\xff", 3)},
      {"Form", "POST",
       FormBody{{{"a", std::string("x y")}, {"f", FilePart{std::vector<std::uint8_t>{1, 2}, "text/plain", "f.bin"}}}},
       {}, "POST /echo HTTP/1.1", "application/x-www-form-urlencoded", "19", "a=x+y&f=%5B1%2C2%5D"},
      {"EmptyTextOnGet", "GET", TextBody{""}, {}, "GET /echo HTTP/1.1", std::nullopt, "0", ""},
      {"PostWithoutBody", "POST", std::nullopt, {{"Content-Length", "12"}}, "POST /echo HTTP/1.1", std::nullopt,
       std::nullopt, ""},
      {"ExtensionMethod", "propfind", std::nullopt, {}, "PROPFIND /echo HTTP/1.1", std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto request = options(c.method, servers.http("/echo"));
    request.body = c.body;
    request.headers = c.headers;
    const auto response = send(request);
    ASSERT_TRUE(response.ok()) << error_of(response);
    const SeenRequest request_seen = seen(*response);
    EXPECT_EQ(request_seen.request_line, c.request_line);
    EXPECT_EQ(request_seen.header("content-type"), c.content_type);
    EXPECT_EQ(request_seen.header("content-length"), c.content_length);
    EXPECT_EQ(request_seen.body, c.sent);
  }
}

TEST_F(HttpRequestTest, InvalidMethod) {
  EXPECT_EQ(error_of(send(options("GET X", servers.http("/echo")))), "invalid HTTP method");
}

TEST_F(HttpRequestTest, QueryPairsAreSentButNotReported) {
  auto request = options("GET", servers.http("/echo?x=1"));
  request.query = {{"a b", "c&d"}};
  const auto response = send(request);
  ASSERT_TRUE(response.ok()) << error_of(response);
  EXPECT_EQ(seen(*response).request_line, "GET /echo?x=1&a+b=c%26d HTTP/1.1");
  EXPECT_EQ(response->url, servers.http("/echo?x=1"));
}

TEST_F(HttpRequestTest, Redirections) {
  struct Case {
    const char* path;
    std::string outcome;  // the final request line, or the error
  };
  const std::string invalid_location = "InvalidResponse: missing or invalid location header";
  const std::string invalid_target = "InvalidResponse: invalid redirection url";
  const Case cases[] = {
      {"/hop/3", "GET /hop/0 HTTP/1.1"},
      {"/hop/5", "GET /hop/0 HTTP/1.1"},
      {"/hop/6", "Network Error: Too many redirections: Too many redirections"},
      {"/no-location", "Network Error: " + invalid_location + ": " + invalid_location},
      {"/redirect?status=302&to=ftp://127.0.0.1/x", "Network Error: " + invalid_target + ": " + invalid_target},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto response = get(servers.http(c.path));
    if (!response) {
      EXPECT_EQ(response.error().value(), c.outcome);
      continue;
    }
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->url, servers.http(c.path));  // the first URL, not the redirection's target
    EXPECT_EQ(seen(*response).request_line, c.outcome);
  }
}

TEST_F(HttpRequestTest, RedirectionMethodAndCredentialRules) {
  struct Case {
    const char* label;
    std::string target;
    std::string request_line;
    std::string body;
    bool credentials_kept;
  };
  const std::string other_origin = "http://localhost:" + std::to_string(servers.http_port()) + "/echo";
  const Case cases[] = {
      {"SeeOtherBecomesGet", "/redirect?status=303&to=/echo", "GET /echo HTTP/1.1", "", true},
      {"FoundAfterPostBecomesGet", "/redirect?status=302&to=/echo", "GET /echo HTTP/1.1", "", true},
      {"TemporaryKeepsPost", "/redirect?status=307&to=/echo", "POST /echo HTTP/1.1", "data", true},
      {"OtherOriginLosesCredentials", "/redirect?status=308&to=" + other_origin, "POST /echo HTTP/1.1", "data",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto request = options("POST", servers.http(c.target));
    request.body = TextBody{"data"};
    request.headers = {{"Authorization", "Bearer secret"}, {"Cookie", "c=1"}, {"Content-Type", "text/plain"}};
    const auto response = send(request);
    ASSERT_TRUE(response.ok()) << error_of(response);
    const SeenRequest request_seen = seen(*response);
    EXPECT_EQ(request_seen.request_line, c.request_line);
    EXPECT_EQ(request_seen.body, c.body);
    EXPECT_EQ(request_seen.header("content-type").has_value(), !c.body.empty());
    EXPECT_EQ(request_seen.header("authorization").has_value(), c.credentials_kept);
    EXPECT_EQ(request_seen.header("cookie").has_value(), c.credentials_kept);
  }
}

TEST_F(HttpRequestTest, DecodedBodies) {
  const std::pair<const char*, const char*> cases[] = {
      {"/gzip", "gzip decoded"}, {"/deflate", "deflate decoded"}, {"/chunked", "chunked body decoded"}};
  for (const auto& [path, text] : cases) {
    SCOPED_TRACE(path);
    const auto response = get(servers.http(path), ResponseType::Text);
    ASSERT_TRUE(response.ok()) << error_of(response);
    EXPECT_EQ(std::get<std::string>(response->data), text);
  }
}

TEST_F(HttpRequestTest, RepeatedHeaders) {
  const auto response = get(servers.http("/cookies"));
  ASSERT_TRUE(response.ok()) << error_of(response);
  int single = 0;
  for (const auto& [name, value] : response->headers) {
    if (name != "set-cookie") continue;
    ++single;
    EXPECT_EQ(value, "b=2");
  }
  EXPECT_EQ(single, 1);
  const auto raw = std::find_if(response->raw_headers.begin(), response->raw_headers.end(),
                                [](const auto& entry) { return entry.first == "set-cookie"; });
  ASSERT_NE(raw, response->raw_headers.end());
  EXPECT_EQ(raw->second, (std::vector<std::string>{"a=1", "b=2"}));
}

TEST_F(HttpRequestTest, ErrorStatusIsAnAnswer) {
  const auto response = get(servers.http("/missing"), ResponseType::Text);
  ASSERT_TRUE(response.ok()) << error_of(response);
  EXPECT_EQ(response->status, 404);
  EXPECT_EQ(std::get<std::string>(response->data), "not here");
}

TEST_F(HttpRequestTest, BodyByResponseType) {
  const auto json = get(servers.http("/json"), ResponseType::Json);
  ASSERT_TRUE(json.ok()) << error_of(json);
  EXPECT_EQ(std::get<UnparsedJson>(json->data).text, R"({"a":1})");

  const std::string utf8 = "Network Error: Io Error: stream did not contain valid UTF-8";
  EXPECT_EQ(error_of(get(servers.http("/latin1"), ResponseType::Text)),
            utf8 + ": Io Error: stream did not contain valid UTF-8: stream did not contain valid UTF-8");

  const auto bytes = get(servers.http("/latin1"), ResponseType::Binary);
  ASSERT_TRUE(bytes.ok()) << error_of(bytes);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes->data), (std::vector<std::uint8_t>{99, 97, 102, 0xE9}));
}

TEST_F(HttpRequestTest, HeaderValueThatIsNotUtf8) {
  EXPECT_EQ(error_of(get(servers.http("/bad-header"))), "invalid UTF-8 sequence at byte index 0");
}

TEST_F(HttpRequestTest, TimeoutAgainstASilentServer) {
  const LoopbackSocket silent(true);
  auto request = options("GET", silent.url("/"));
  request.timeout = WireDuration{1, 500'000'000};
  const auto started = std::chrono::steady_clock::now();
  const auto response = send(request);
  const auto waited = std::chrono::steady_clock::now() - started;
  const std::string timed_out = "Io Error: Connection timed out (os error 110)";
  EXPECT_EQ(error_of(response),
            "Network Error: " + timed_out + ": " + timed_out + ": Connection timed out (os error 110)");
  // libcurl's timer may fire a fraction of a millisecond early; one second would be far off.
  EXPECT_GE(waited, std::chrono::milliseconds(1450));
}

TEST_F(HttpRequestTest, RefusedConnection) {
  const LoopbackSocket closed(false);
  EXPECT_EQ(error_of(get(closed.url("/"))),
            "Network Error: Io Error: Connection refused (os error 111): Io Error: Connection refused (os error 111): "
            "Connection refused (os error 111)");
}

TEST_F(HttpRequestTest, FormFileParts) {
  const std::string inside = tree.write("in/hi.txt", "hi");
  const std::string outside = tree.write("out/secret.txt", "secret");
  ASSERT_TRUE(file_scope.add_folder(tree.path("in"), true).ok());
  const LoopbackSocket closed(false);  // anything that gets sent fails with a network error
  struct Case {
    const char* label;
    std::string path;
    std::string method;
    std::string url;
    std::string outcome;  // the body the server saw, or the error
  };
  const std::string refused = "path not allowed on the configured scope: ";
  const Case cases[] = {
      {"InsideTheScope", inside, "POST", servers.http("/echo"), "f=%5B104%2C105%5D"},
      {"ParentComponent", tree.path("in/../in/hi.txt"), "POST", closed.url("/"), refused + tree.path("in/../in/hi.txt")},
      {"OutsideTheScope", outside, "POST", closed.url("/"), refused + outside},
      {"BeforeTheMethod", outside, "NOT VALID", closed.url("/"), refused + outside},
      {"Unreadable", tree.path("in/none.txt"), "POST", closed.url("/"), "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto request = options(c.method, c.url);
    request.body = FormBody{{{"f", FilePart{c.path, std::nullopt, std::nullopt}}}};
    const auto response = send(request);
    EXPECT_EQ(response.ok() ? seen(*response).body : response.error().value(), c.outcome);
  }

  HttpDeps without_scope{clients, scope, nullptr, transport};
  auto request = options("POST", servers.http("/echo"));
  request.body = FormBody{{{"f", FilePart{inside, std::nullopt, std::nullopt}}}};
  EXPECT_EQ(error_of(http_request(without_scope, client, request)), refused + inside);
}

TEST_F(HttpRequestTest, UrlsTheClientCannotUse) {
  const UrlScope everything = UrlScope::build({"*"}).value();
  const HttpDeps open{clients, everything, &file_scope, transport};
  const std::pair<const char*, const char*> cases[] = {
      {"ftp://127.0.0.1/x", "URL scheme is not supported"},
      {"file:///etc/hostname", "URL is missing a host"},
      {"mailto:someone@example.com", "Invalid base URL"},
  };
  for (const auto& [url, description] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(error_of(http_request(open, client, options("GET", url))),
              "Network Error: " + std::string(description) + ": " + description);
  }
}

TEST_F(HttpRequestTest, ScopeBeforeClient) {
  const ClientId dropped = clients.create({});
  drop_client(clients, dropped);
  EXPECT_EQ(error_of(http_request(deps, dropped, options("GET", "https://example.com/"))),
            "url not allowed on the configured scope: https://example.com/");
  EXPECT_EQ(error_of(http_request(deps, dropped, options("GET", servers.http("/echo")))),
            "http client dropped or not initialized");
}

TEST_F(HttpRequestTest, Tls) {
  const std::string urls[] = {servers.https("/json"), "https://localhost:" + std::to_string(servers.https_port()) + "/json"};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    const auto response = get(url, ResponseType::Text);
    ASSERT_TRUE(response.ok()) << error_of(response);
    EXPECT_EQ(std::get<std::string>(response->data), R"({"a":1})");
  }

  // With the system's trust store the test certificate is unknown.
  const CurlTransport system_store{TransportSettings{std::nullopt, no_variables}};
  const HttpDeps strict{clients, scope, &file_scope, system_store};
  const auto refused = http_request(strict, client, options("GET", servers.https("/json")));
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().text().starts_with("Network Error: Tls Error: ")) << refused.error().value();
  ASSERT_EQ(refused.error().causes().size(), 2u);
  EXPECT_EQ("Network Error: " + refused.error().causes()[0], refused.error().text());
  EXPECT_EQ("Tls Error: " + refused.error().causes()[1], refused.error().causes()[0]);
}

TEST_F(HttpRequestTest, ProxyVariables) {
  const std::string proxy = servers.proxy();
  const std::string connect_refused = "Proxy CONNECT error: 403 Forbidden";
  struct Case {
    const char* label;
    std::map<std::string, std::string, std::less<>> variables;
    std::string url;
    std::string outcome;  // "proxy", "direct", or the error
  };
  const Case cases[] = {
      {"NoVariables", {}, servers.http("/echo"), "direct"},
      {"LowerCase", {{"http_proxy", proxy}}, servers.http("/echo"), "proxy"},
      {"UpperCase", {{"HTTP_PROXY", proxy}}, servers.http("/echo"), "proxy"},
      {"LowerCaseWins", {{"http_proxy", proxy}, {"HTTP_PROXY", "http://127.0.0.1:1"}}, servers.http("/echo"), "proxy"},
      {"NoProxy", {{"http_proxy", proxy}, {"no_proxy", "127.0.0.1"}}, servers.http("/echo"), "direct"},
      {"NoProxyUpperCase", {{"HTTP_PROXY", proxy}, {"NO_PROXY", "127.0.0.1"}}, servers.http("/echo"), "direct"},
      {"HttpsVariableForHttp", {{"https_proxy", proxy}}, servers.http("/echo"), "direct"},
      {"TunnelRefused", {{"HTTPS_PROXY", proxy}}, servers.https("/json"),
       "Network Error: " + connect_refused + ": " + connect_refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    environment = c.variables;
    const auto response = get(c.url);
    if (!response) {
      EXPECT_EQ(response.error().value(), c.outcome);
      continue;
    }
    const bool proxied = std::any_of(response->headers.begin(), response->headers.end(),
                                     [](const auto& header) { return header.first == "x-proxy"; });
    EXPECT_EQ(proxied ? "proxy" : "direct", c.outcome);
    const SeenRequest request_seen = seen(*response);
    EXPECT_EQ(request_seen.request_line, proxied ? "GET " + c.url + " HTTP/1.1" : "GET /echo HTTP/1.1");
    EXPECT_FALSE(request_seen.header("proxy-connection").has_value());
  }
}

// Every spelling a page could send for a URL, against a scope of one https origin's path.
TEST(HttpUrlScope, Spellings) {
  struct Case {
    std::string url;
    std::optional<std::string> refused_as;  // nullopt: the scope lets it through
  };
  const Case cases[] = {
      {"HTTPS://EXAMPLE.COM/api/x", std::nullopt},
      {"https://example.com:443/api/x", std::nullopt},
      {"https://ex%61mple.com/api/x", std::nullopt},
      {"https://example.com/api/x?q=1#f", std::nullopt},
      {"https://example.com\\api\\x", std::nullopt},
      {" https://exa\tmple.com/api/x", std::nullopt},
      {"https://example.com/api/../api/x", std::nullopt},
      {"https:example.com/api/x", std::nullopt},
      {"http://example.com/api/x", "http://example.com/api/x"},
      {"https://example.com:8443/api/x", "https://example.com:8443/api/x"},
      {"https://example.com/api/../admin", "https://example.com/admin"},
      {"https://example.com/api/%2e%2e/admin", "https://example.com/admin"},
      {"https://example.com/api/.%2E/admin", "https://example.com/admin"},
      {"https://EXAMPLE.COM:443/API/x", "https://example.com/API/x"},
      {"https://example.com/%61pi/x", "https://example.com/%61pi/x"},
      {"https://user:pw@example.com/api/x", "https://user:pw@example.com/api/x"},
      {"https://example.com@evil.test/api/x", "https://example.com@evil.test/api/x"},
      {"https://example.com./api/x", "https://example.com./api/x"},
      {"https://0x7f.1/api/x", "https://127.0.0.1/api/x"},
  };
  ClientRegistry clients;
  const UrlScope scope = UrlScope::build({"https://example.com/api/*"}).value();
  const CurlTransport transport{TransportSettings{std::nullopt, no_variables}};
  const HttpDeps deps{clients, scope, nullptr, transport};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    HttpRequestOptions request;
    request.method = "GET";
    const auto url = parse_url(c.url);
    ASSERT_TRUE(url.ok()) << url.error();
    request.url = *url;
    // No client is registered: a URL that passes the scope stops at the client check.
    EXPECT_EQ(error_of(http_request(deps, 1, request)),
              c.refused_as ? "url not allowed on the configured scope: " + *c.refused_as
                           : "http client dropped or not initialized");
  }
}

}  // namespace
}  // namespace quillory::http
