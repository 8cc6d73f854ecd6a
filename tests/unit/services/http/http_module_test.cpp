// Module "Http" on the bridge: its readers, the response record's JSON, and requests from a
// page through the dispatcher, with the shipped empty scope and with a loopback one.
#include <gtest/gtest.h>

#include "bridge/answer.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "loopback_servers.hpp"
#include "services/http/http_module.hpp"
#include "unit/support/dispatch_fixture.hpp"

namespace quillory::testing {
namespace {

// The reader's description for `message`, or "" when it reads.
std::string read_failure(std::string_view message) {
  auto parsed = json::parse(message);
  EXPECT_TRUE(parsed.ok()) << message;
  // Calling read_op inside read_or_error turns its failure into an error value that carries the
  // description.
  auto read = json::read_or_error([&] { return http::read_op(*parsed); });
  return read ? std::string() : read.error().description;
}

// Reads a message that is expected to succeed. On failure it records the test failure and returns
// a default Op, so the caller can continue.
http::Op read_ok(std::string_view message) {
  auto parsed = json::parse(message);
  EXPECT_TRUE(parsed.ok()) << message;
  auto read = json::read_or_error([&] { return http::read_op(*parsed); });
  EXPECT_TRUE(read.ok()) << message << ": " << (read ? "" : read.error().description);
  return read ? std::move(read).value() : http::Op{};
}

// Builds an httpRequest with a valid method and URL. fields is spliced in right after the url
// string, so it must begin with a comma.
std::string request_with(std::string_view fields) {
  return R"({"cmd":"httpRequest","client":1,"options":{"method":"GET","url":"https://example.com/")" +
         std::string(fields) + "}}";
}

TEST(HttpModuleRead, Durations) {
  struct Case {
    std::string_view label;
    std::string_view text;
    std::uint64_t secs;
    std::uint32_t nanos;
  };
  // A duration is either a bare number of seconds or a {secs,nanos} object. Whole seconds in nanos
  // carry over: 2500000000 ns is 2 s plus 500000000 ns, so 1 + 2 = 3 secs.
  const Case cases[] = {
      {"whole seconds", "5", 5, 0},
      {"seconds and nanoseconds", R"({"secs":1,"nanos":500000000})", 1, 500'000'000},
      {"nanoseconds carry over", R"({"secs":1,"nanos":2500000000})", 3, 500'000'000},
  };
  for (const auto& c : cases) {
    auto value = json::parse(c.text);
    auto duration = json::read_or_error([&] { return http::read_duration(*value); });
    ASSERT_TRUE(duration.ok()) << c.label;
    EXPECT_EQ(duration->secs, c.secs) << c.label;
    EXPECT_EQ(duration->nanos, c.nanos) << c.label;
  }
  // The failures are checked inside whole messages, which shows timeout and connectTimeout going
  // through the same Duration reader.
  EXPECT_EQ(read_failure(request_with(R"(,"timeout":"5")")), "invalid type: string \"5\", expected struct Duration");
  EXPECT_EQ(read_failure(request_with(R"(,"timeout":-1)")), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(read_failure(request_with(R"(,"timeout":{"secs":1})")), "missing field `nanos`");
  EXPECT_EQ(read_failure(R"({"cmd":"createClient","options":{"connectTimeout":true}})"),
            "invalid type: boolean `true`, expected struct Duration");
}

TEST(HttpModuleRead, ClientOptionsMayBeAbsentNullOrEmpty) {
  for (std::string_view message : {R"({"cmd":"createClient"})", R"({"cmd":"createClient","options":null})",
                                   R"({"cmd":"createClient","options":{}})"}) {
    const auto op = read_ok(message);
    ASSERT_TRUE(std::holds_alternative<http::CreateClient>(op)) << message;
  }
  // A bare 7 for connectTimeout reads as WireDuration::seconds(7).
  const auto op = read_ok(R"({"cmd":"createClient","options":{"maxRedirections":3,"connectTimeout":7}})");
  const auto& options = std::get<http::CreateClient>(op).options;
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->max_redirections, 3u);
  EXPECT_EQ(options->connect_timeout, http::WireDuration::seconds(7));
}

TEST(HttpModuleRead, RequestOptions) {
  // The method stays lowercase as given. The URL is parsed and re-serialised: scheme and host are
  // lowercased, the default port 443 is dropped and /a/../b becomes /b. Query pairs keep their
  // given order.
  const auto op = read_ok(
      R"({"cmd":"httpRequest","client":7,"options":{"method":"get","url":"HTTPS://Example.COM:443/a/../b?x=1",)"
      R"("query":{"z":"1","a":"2"},"headers":{"X-One":"1"},"timeout":{"secs":0,"nanos":1},"responseType":2}})");
  const auto& request = std::get<http::HttpRequest>(op);
  EXPECT_EQ(request.client, 7u);
  EXPECT_EQ(request.options.method, "get");
  EXPECT_EQ(request.options.url.serialize(), "https://example.com/b?x=1");
  EXPECT_EQ(request.options.query, (http::HeaderPairs{{"z", "1"}, {"a", "2"}}));
  EXPECT_EQ(request.options.headers, (http::HeaderPairs{{"X-One", "1"}}));
  // responseType 2 reads as Text.
  EXPECT_EQ(request.options.response_type, http::ResponseType::Text);
  EXPECT_FALSE(request.options.body.has_value());
  ASSERT_TRUE(request.options.timeout.has_value());
  EXPECT_EQ(request.options.timeout->nanos, 1u);
}

TEST(HttpModuleRead, MalformedRequests) {
  struct Case {
    std::string_view label;
    std::string message;
    std::string_view expected;  // the whole description, or its beginning when it ends in "…"
  };
  // Each case names a field whose value has the wrong type, range or shape; the reader refuses
  // with a serde-style description.
  const Case cases[] = {
      {"no options", R"({"cmd":"httpRequest","client":1})", "missing field `options`"},
      {"client not u32", R"({"cmd":"httpRequest","client":4294967296,"options":{}})",
       "invalid value: integer `4294967296`, expected u32"},
      {"relative URL", R"({"cmd":"httpRequest","client":1,"options":{"method":"GET","url":"/a"}})",
       "relative URL without a base"},
      {"no method", R"({"cmd":"httpRequest","client":1,"options":{"url":"https://a/"}})", "missing field `method`"},
      {"response type 4", request_with(R"(,"responseType":4)"),
       "invalid value: integer `4`, expected one of `1`, `2`, `3`"},
      {"response type text", request_with(R"(,"responseType":"1")"), "invalid type: string \"1\", expected u8"},
      {"header name", request_with(R"(,"headers":{"a b":"1"})"), "invalid header …"},
      {"header value", request_with(R"(,"headers":{"x":"a\nb"})"), "invalid header …"},
      {"header not text", request_with(R"(,"headers":{"x":1})"), "invalid type: integer `1`, expected a string"},
      {"unknown body", request_with(R"(,"body":{"type":"Xml","payload":""})"),
       "unknown variant `Xml`, expected one of `Form`, `Json`, `Text`, `Bytes`"},
      {"body without payload", request_with(R"(,"body":{"type":"Text"})"), "missing field `payload`"},
      {"bytes out of range", request_with(R"(,"body":{"type":"Bytes","payload":[1,256]})"),
       "invalid value: integer `256`, expected u8"},
      {"form value array", request_with(R"(,"body":{"type":"Form","payload":{"a":[1,2]}})"),
       "data did not match any variant of untagged enum FormPart"},
      {"form value number", request_with(R"(,"body":{"type":"Form","payload":{"a":1}})"),
       "data did not match any variant of untagged enum FormPart"},
      {"file source number", request_with(R"(,"body":{"type":"Form","payload":{"a":{"file":1}}})"),
       "data did not match any variant of untagged enum FilePart"},
      {"unknown operation", R"({"cmd":"fetch"})",
       "unknown variant `fetch`, expected one of `createClient`, `dropClient`, `httpRequest`"},
  };
  for (const auto& c : cases) {
    const std::string failure = read_failure(c.message);
    // Cases ending in "…" compare only the text before it. The ellipsis takes several bytes in
    // UTF-8, so its length comes from a string_view instead of subtracting 1.
    if (c.expected.ends_with("…")) {
      const std::string_view prefix = c.expected.substr(0, c.expected.size() - std::string_view("…").size());
      EXPECT_TRUE(failure.starts_with(prefix)) << c.label << ": " << failure;
    } else {
      EXPECT_EQ(failure, c.expected) << c.label;
    }
  }
  // Both parts of a refused header are quoted.
  EXPECT_NE(read_failure(request_with(R"(,"headers":{"a b":"v1"})")).find("`a b`"), std::string::npos);
  EXPECT_NE(read_failure(request_with(R"(,"headers":{"a b":"v1"})")).find("`v1`"), std::string::npos);
}

TEST(HttpModuleRead, Bodies) {
  // Splices a body into a request, reads it and returns the body; value() throws if no body was
  // read.
  auto body_of = [](std::string_view body) {
    const auto op = read_ok(request_with(R"(,"body":)" + std::string(body)));
    return std::get<http::HttpRequest>(op).options.body.value();
  };
  // A Json payload is re-serialised compactly, so the spaces in the input are gone.
  EXPECT_EQ(std::get<http::JsonBody>(body_of(R"({"type":"Json","payload":{"a": [1, "x"]}})")).text, R"({"a":[1,"x"]})");
  EXPECT_EQ(std::get<http::TextBody>(body_of(R"({"type":"Text","payload":"hi"})")).text, "hi");
  EXPECT_EQ(std::get<http::BytesBody>(body_of(R"({"type":"Bytes","payload":[0,255]})")).bytes,
            (std::vector<std::uint8_t>{0, 255}));

  // Form fields keep payload order. A file part holds either bytes or a path string; p leaves out
  // mime and fileName.
  const auto form = std::get<http::FormBody>(body_of(
      R"({"type":"Form","payload":{"a":"x y","f":{"file":[1,2],"mime":"x/y","fileName":"n"},"p":{"file":"/tmp/x"}}})"));
  ASSERT_EQ(form.fields.size(), 3u);
  EXPECT_EQ(form.fields[0].name, "a");
  EXPECT_EQ(std::get<std::string>(form.fields[0].value), "x y");
  const auto& bytes_part = std::get<http::FilePart>(form.fields[1].value);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes_part.file), (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(bytes_part.mime, "x/y");
  EXPECT_EQ(bytes_part.file_name, "n");
  EXPECT_EQ(std::get<std::string>(std::get<http::FilePart>(form.fields[2].value).file), "/tmp/x");
}

TEST(HttpModuleResponse, RecordFieldsInOrderWithEachKindOfBody) {
  http::HttpResponseRecord record;
  record.url = "https://example.com/";
  record.status = 404;
  record.headers = {{"set-cookie", "b=2"}, {"x", "\"q\""}};
  record.raw_headers = {{"set-cookie", {"a=1", "b=2"}}, {"x", {"\"q\""}}};
  // Keys appear in the order url, status, headers, rawHeaders, data. headers holds one string per
  // name, and rawHeaders holds every value as an array.
  const std::string head =
      R"({"url":"https://example.com/","status":404,"headers":{"set-cookie":"b=2","x":"\"q\""},)"
      R"("rawHeaders":{"set-cookie":["a=1","b=2"],"x":["\"q\""]},"data":)";

  // Bytes become a number array and a string becomes an escaped JSON string. UnparsedJson is
  // parsed and written back compactly.
  record.data = std::vector<std::uint8_t>{0, 7, 255};
  EXPECT_EQ(http::response_json(record).value(), head + "[0,7,255]}");
  record.data = std::string("caf\xc3\xa9 \"x\"");
  EXPECT_EQ(http::response_json(record).value(), head + "\"caf\xc3\xa9 \\\"x\\\"\"}");
  record.data = http::UnparsedJson{R"( { "a" : [1, true] } )"};
  EXPECT_EQ(http::response_json(record).value(), head + R"({"a":[1,true]}})");

  // Empty, truncated or non-JSON text fails, and the error begins with "Network Error: Json Error:
  // ".
  for (std::string_view body : {"", "{", "not json"}) {
    record.data = http::UnparsedJson{std::string(body)};
    auto failed = http::response_json(record);
    ASSERT_FALSE(failed.ok()) << body;
    EXPECT_TRUE(failed.error().value().starts_with("Network Error: Json Error: ")) << failed.error().value();
  }
}

class HttpModule : public DispatchFixture {
 protected:
  std::string rejected(std::string_view text) { return answer_script(2, json::quote(text)); }

  // The answer's JSON value, or the error text when the request was refused.
  json::Value answer(std::string_view message) {
    const std::string script = send(module_call("Http", message));
    // The answer script starts by checking for callback _1 on success or _2 on error. The text
    // between that prefix and ")\n    } else {" is the answer's JSON.
    const std::string ok_prefix = "\n    if (window[\"_1\"]) {\n      window[\"_1\"](";
    const std::string error_prefix = "\n    if (window[\"_2\"]) {\n      window[\"_2\"](";
    const bool ok = script.starts_with(ok_prefix);
    EXPECT_TRUE(ok || script.starts_with(error_prefix)) << script;
    // The answers here are small, so the argument is the JSON text itself.
    const std::string argument =
        script.substr(ok_prefix.size(), script.find(")\n    } else {") - ok_prefix.size());
    auto value = json::parse(argument);
    EXPECT_TRUE(value.ok()) << argument;
    // On an error answer the text goes to last_error and an empty Value is returned.
    if (!ok) last_error = value->as_string();
    return ok ? std::move(value).value() : json::Value();
  }

  // The answer to createClient must be an unsigned integer, which is the client id.
  std::uint32_t create_client() {
    const json::Value id = answer(R"({"cmd":"createClient"})");
    EXPECT_EQ(id.kind(), json::Value::Kind::Uint);
    return static_cast<std::uint32_t>(id.as_uint());
  }

  // Replaces the fixture's URL scope with one that allows any path on the loopback HTTP server's
  // port, so requests can reach it.
  void allow_loopback() {
    auto scope = http::UrlScope::build({"http://127.0.0.1:" + std::to_string(LoopbackServers::get().http_port()) + "/*"});
    ASSERT_TRUE(scope.ok());
    state.url_scope = std::make_shared<const http::UrlScope>(std::move(scope).value());
  }

  std::string request(std::uint32_t client, std::string_view url, std::string_view extra = "") {
    return R"({"cmd":"httpRequest","client":)" + std::to_string(client) + R"(,"options":{"method":"GET","url":")" +
           std::string(url) + "\"" + std::string(extra) + "}}";
  }

  std::string last_error;
};

TEST_F(HttpModule, ShippedScopeRefusesEveryUrlBeforeLookingAtTheClient) {
  // Client 12345 was never created, yet the refusal concerns the URL, so the scope is checked
  // first. The URL in the message is the normalised one.
  EXPECT_EQ(send(module_call("Http", request(12345, "HTTPS://Example.COM/a?b"))),
            rejected("url not allowed on the configured scope: https://example.com/a?b"));
  const std::uint32_t client = create_client();
  EXPECT_EQ(send(module_call("Http", request(client, "http://127.0.0.1:1/"))),
            rejected("url not allowed on the configured scope: http://127.0.0.1:1/"));
}

TEST_F(HttpModule, ClientsComeAndGo) {
  allow_loopback();
  const std::uint32_t first = create_client();
  const std::uint32_t second = create_client();
  EXPECT_NE(first, second);
  // Dropping answers null both times. Whether first is 1 or not, one of these calls drops an id
  // that was never created or is already gone.
  EXPECT_EQ(send(module_call("Http", R"({"cmd":"dropClient","client":1})")), answer_script(1, "null"));
  EXPECT_EQ(send(module_call("Http", R"({"cmd":"dropClient","client":)" + std::to_string(first) + "}")),
            answer_script(1, "null"));
  const std::string url = LoopbackServers::get().http("/json");
  // A request on the dropped client is refused, while the other client still gets a 200.
  EXPECT_EQ(send(module_call("Http", request(first, url))), rejected("http client dropped or not initialized"));
  EXPECT_EQ(answer(request(second, url)).find("status")->as_uint(), 200u);
}

TEST_F(HttpModule, ResponsesReachThePageByResponseType) {
  allow_loopback();
  const std::uint32_t client = create_client();
  const auto& servers = LoopbackServers::get();

  // With no responseType the body is parsed as JSON, and the record has exactly five keys in a
  // fixed order.
  const json::Value parsed = answer(request(client, servers.http("/json")));
  EXPECT_EQ(parsed.find("url")->as_string(), servers.http("/json"));
  EXPECT_EQ(*parsed.find("data"), json::Value(json::Object{{"a", json::Value(1)}}));
  const json::Object& record = parsed.as_object();
  ASSERT_EQ(record.size(), 5u);
  EXPECT_EQ((std::vector<std::string>{record[0].key, record[1].key, record[2].key, record[3].key, record[4].key}),
            (std::vector<std::string>{"url", "status", "headers", "rawHeaders", "data"}));

  // responseType 2 gives the body as text. Of the two set-cookie values, headers holds "b=2" and
  // rawHeaders holds both.
  const json::Value cookies = answer(request(client, servers.http("/cookies"), R"(,"responseType":2)"));
  EXPECT_EQ(cookies.find("headers")->find("set-cookie")->as_string(), "b=2");
  EXPECT_EQ(*cookies.find("rawHeaders")->find("set-cookie"), json::Value(json::Array{json::Value("a=1"), json::Value("b=2")}));
  EXPECT_EQ(cookies.find("data")->as_string(), "{}");

  // responseType 3 gives the body as bytes, and a 404 still resolves with a full record.
  const json::Value missing = answer(request(client, servers.http("/missing"), R"(,"responseType":3)"));
  EXPECT_EQ(missing.find("status")->as_uint(), 404u);
  const auto& bytes = missing.find("data")->as_bytes().data;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "not here");

  // The default type parses the body as JSON. The body "not here" is not JSON, so the request
  // fails with the JSON error.
  answer(request(client, servers.http("/missing")));
  EXPECT_TRUE(last_error.starts_with("Network Error: Json Error: ")) << last_error;
}

TEST_F(HttpModule, FilePartsStayInsideTheFileScope) {
  allow_loopback();
  const std::uint32_t client = create_client();
  // A form file part that names a path is checked against the file scope, which is empty here. The
  // request is refused even though its URL is allowed.
  const std::string form = R"(,"body":{"type":"Form","payload":{"f":{"file":"/etc/hostname"}}})";
  EXPECT_EQ(send(module_call("Http", request(client, LoopbackServers::get().http("/echo"), form))),
            rejected("path not allowed on the configured scope: /etc/hostname"));
}

}  // namespace
}  // namespace quillory::testing
