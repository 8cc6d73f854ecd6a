// What goes on the wire before anything is sent: methods, header blocks, query pairs, form
// text, durations; and the client registry.
#include <gtest/gtest.h>

#include <set>

#include "services/http/client_registry.hpp"
#include "services/http/http_request.hpp"
#include "services/http/http_wire.hpp"

namespace quillory::http {
namespace {

TEST(HttpWire, MethodsAreUpperCasedTokens) {
  EXPECT_EQ(normalize_method("get"), "GET");
  EXPECT_EQ(normalize_method("Patch"), "PATCH");
  EXPECT_EQ(normalize_method("PROPFIND"), "PROPFIND");
  EXPECT_EQ(normalize_method("M-SEARCH"), "M-SEARCH");
  EXPECT_EQ(normalize_method("GET X"), std::nullopt);
  EXPECT_EQ(normalize_method(""), std::nullopt);
  EXPECT_EQ(normalize_method("GET\r\n"), std::nullopt);
}

TEST(HttpWire, HeaderChecks) {
  EXPECT_EQ(check_request_header("x-token", "a b\tc"), std::nullopt);
  EXPECT_EQ(check_request_header("x-utf8", "\xC3\xA9"), std::nullopt);
  EXPECT_EQ(check_request_header("bad name", "v"), "invalid header `bad name` with value `v`");
  EXPECT_EQ(check_request_header("x", "a\r\nb: c"), "invalid header `x` with value `a\r\nb: c`");
  EXPECT_EQ(check_request_header("", "v"), "invalid header `` with value `v`");
}

TEST(HttpWire, HeaderBlockRules) {
  const HeaderPairs page = {{"Connection", "keep-alive"}, {"X-One", "1"},     {"Accept-Encoding", "br"},
                            {"x-one", "2"},               {"HOST", "evil"},   {"Content-Length", "99"},
                            {"Transfer-Encoding", "chunked"}, {"User-Agent", "page/1"}};
  HeaderPlan plan;
  plan.host = "example.com:8080";
  plan.page = &page;
  plan.content_type = "application/json; charset=utf-8";
  plan.content_length = 7;
  plan.user_agent = "client/1";
  const HeaderPairs expected = {{"host", "example.com:8080"},
                                {"x-one", "2"},
                                {"user-agent", "page/1"},
                                {"accept", "*/*"},
                                {"content-type", "application/json; charset=utf-8"},
                                {"accept-encoding", "gzip, deflate"},
                                {"connection", "close"},
                                {"content-length", "7"}};
  EXPECT_EQ(request_header_lines(plan), expected);
}

TEST(HttpWire, PageContentTypeAndAcceptWin) {
  const HeaderPairs page = {{"Content-Type", "text/plain"}, {"Accept", "text/html"}};
  HeaderPlan plan;
  plan.host = "h";
  plan.page = &page;
  plan.content_type = "application/json; charset=utf-8";
  plan.user_agent = "client/1";
  plan.authorization = "Basic dTpw";
  const HeaderPairs expected = {{"host", "h"},
                                {"content-type", "text/plain"},
                                {"accept", "text/html"},
                                {"user-agent", "client/1"},
                                {"authorization", "Basic dTpw"},
                                {"accept-encoding", "gzip, deflate"},
                                {"connection", "close"}};
  EXPECT_EQ(request_header_lines(plan), expected);
}

TEST(HttpWire, QueryPairsAndUserinfo) {
  const HeaderPairs pairs = {{"a b", "c&d"}, {"e", "\xC3\xA9"}};
  EXPECT_EQ(url_for_sending(*parse_url("https://u:p@h.example/x?y=1#f"), pairs),
            "https://h.example/x?y=1&a+b=c%26d&e=%C3%A9");
  EXPECT_EQ(url_for_sending(*parse_url("https://h.example/x"), pairs), "https://h.example/x?a+b=c%26d&e=%C3%A9");
  EXPECT_EQ(url_for_sending(*parse_url("https://h.example/x?"), {{"k", "v"}}), "https://h.example/x?k=v");
  EXPECT_EQ(url_for_sending(*parse_url("https://h.example/x?q#f"), {}), "https://h.example/x?q");
  EXPECT_EQ(basic_authorization(*parse_url("https://Aladdin:open%20sesame@h.example/")),
            "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  EXPECT_EQ(basic_authorization(*parse_url("https://h.example/")), std::nullopt);
  EXPECT_EQ(host_header_value(*parse_url("http://[::1]:81/")), "[::1]:81");
  EXPECT_EQ(host_header_value(*parse_url("https://h.example:443/")), "h.example");
}

TEST(HttpWire, FormText) {
  EXPECT_EQ(form_urlencoded_text({{"a", "x y"}, {"f", "[1,2]"}, {"*-._", "~!'()"}}),
            "a=x+y&f=%5B1%2C2%5D&*-._=%7E%21%27%28%29");
  const std::vector<std::uint8_t> hi = {104, 105};
  EXPECT_EQ(byte_array_text(hi), "[104,105]");
  EXPECT_EQ(byte_array_text({}), "[]");
}

TEST(HttpWire, Durations) {
  using std::chrono::milliseconds;
  EXPECT_EQ((WireDuration{1, 500'000'000}.to_milliseconds()), milliseconds(1500));
  EXPECT_EQ(WireDuration::seconds(5).to_milliseconds(), milliseconds(5000));
  EXPECT_EQ((WireDuration{0, 1'500'000'000}.to_milliseconds()), milliseconds(1500));
  EXPECT_EQ((WireDuration{0, 1}.to_milliseconds()), milliseconds(1));
  EXPECT_GT((WireDuration{~std::uint64_t{0}, 999'999'999}.to_milliseconds()), milliseconds(0));
}

TEST(ClientRegistry, CreateFindDrop) {
  ClientRegistry clients;
  const ClientId none = create_client(clients, std::nullopt);
  const ClientId empty = create_client(clients, HttpClientOptions{});
  const ClientId set = create_client(clients, HttpClientOptions{3, WireDuration::seconds(2)});
  EXPECT_EQ(std::set<ClientId>({none, empty, set}).size(), 3u);
  ASSERT_TRUE(clients.find(set).has_value());
  EXPECT_EQ(clients.find(set)->max_redirections, 3u);
  EXPECT_EQ(clients.find(set)->connect_timeout, WireDuration::seconds(2));
  EXPECT_FALSE(clients.find(none)->max_redirections.has_value());
  drop_client(clients, set);
  EXPECT_FALSE(clients.find(set).has_value());
  drop_client(clients, set);  // dropping again, or an id never created, is no error
  EXPECT_TRUE(clients.find(none).has_value());
}

TEST(ClientRegistry, IdsAreNotSequential) {
  ClientRegistry clients;
  std::set<ClientId> ids;
  for (int i = 0; i < 64; ++i) ids.insert(clients.create({}));
  EXPECT_EQ(ids.size(), 64u);
  EXPECT_GT(*ids.rbegin() - *ids.begin(), 64u);
}

}  // namespace
}  // namespace quillory::http
