// Host-side cost of a 10 MB "httpRequest" with responseType 3 (bytes), against a loopback
// server in this process: the exchange alone, the response record's JSON, and the whole way to
// the answer script, to set beside fs_bench's BM_ReadFileAnswerScript.
#include <benchmark/benchmark.h>

#include "bench_support.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "base/unique_fd.hpp"
#include "bridge/answer.hpp"
#include "json/parse.hpp"
#include "services/http/http_module.hpp"
#include "services/http/http_request.hpp"

namespace quillory {
namespace {

using bench::pseudo_random_bytes;

constexpr std::size_t kPayload = 10'000'000;

// Answers every connection with the payload, "connection: close", until destroyed.
class PayloadServer {
 public:
  // The listener is made in the initializer list so the constructor body can bind it.
  PayloadServer() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const auto bytes = pseudo_random_bytes(kPayload);
    // The response is built once, and every connection gets the same bytes. Its content-length and
    // "connection: close" let the client find the end either way.
    response_ = "HTTP/1.1 200 OK\r\ncontent-type: application/octet-stream\r\ncontent-length: " +
                std::to_string(bytes.size()) + "\r\nconnection: close\r\n\r\n";
    response_.append(bytes.begin(), bytes.end());
    // The zeroed address leaves the port at 0, so bind picks a free port, and getsockname then
    // reads back the one chosen.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_.get(), 8) != 0 ||
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      // Any setup failure ends the process, since the benchmarks cannot run without the server.
      std::abort();
    }
    port_ = ntohs(address.sin_port);
    // The thread starts only after the response and port are set, because serve reads both.
    thread_ = std::thread([this] { serve(); });
  }
  // shutdown makes a blocked accept4 fail, so serve wakes, sees stopping_ and returns; without it,
  // join could wait forever.
  ~PayloadServer() {
    stopping_ = true;
    ::shutdown(listener_.get(), SHUT_RDWR);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/payload.bin"; }

 private:
  // Serves one connection at a time on this single thread.
  void serve() {
    while (!stopping_) {
      // UniqueFd closes the client at the end of each pass, which ends the response as
      // "connection: close" promises.
      UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      // A failed accept is retried unless the destructor has set stopping_.
      if (!client) continue;
      // The request head, up to its empty line.
      std::string head;
      char chunk[4096];
      // Reads only up to the blank line after the head; a request body is never read. On end of
      // file or an error it stops reading but still writes the response.
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::read(client.get(), chunk, sizeof chunk);
        if (got <= 0) break;
        head.append(chunk, static_cast<std::size_t>(got));
      }
      std::size_t sent = 0;
      // write can send less than asked for, so this loops until every byte is sent or a write
      // fails.
      while (sent < response_.size()) {
        const ssize_t put = ::write(client.get(), response_.data() + sent, response_.size() - sent);
        if (put <= 0) break;
        sent += static_cast<std::size_t>(put);
      }
    }
  }

  UniqueFd listener_;
  std::string response_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Member order matters: deps refers to the members above it, and client is created from clients,
// so these must be declared first.
struct Setup {
  PayloadServer server;
  http::ClientRegistry clients;
  // The wildcard port lets the request pass the scope whatever port bind chose.
  http::UrlScope scope = std::move(http::UrlScope::build({"http://127.0.0.1:*"})).value();
  PathScope files;
  http::CurlTransport transport;
  http::HttpModuleDeps deps{clients, scope, files, transport};
  http::ClientId client = clients.create({});

  // Builds a "httpRequest" message for this client with responseType 3 and the server's url, then
  // reads it into an Op. Each call makes a new Op.
  http::Op request() const {
    std::string message = R"({"cmd":"httpRequest","client":)" + std::to_string(client) +
                          R"(,"options":{"method":"GET","responseType":3,"url":)";
    json::append_string(message, server.url());
    message += "}}";
    return http::read_op(*json::parse(message));
  }
};

void count_bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload));
}

// The exchange alone: connect, send, receive and decode 10 MB.
void BM_HttpExchange(benchmark::State& state) {
  Setup setup;
  const http::Op op = setup.request();
  // std::get throws if the Op read is not an HttpRequest.
  const auto& options = std::get<http::HttpRequest>(op).options;
  const http::HttpDeps deps{setup.clients, setup.scope, &setup.files, setup.transport};
  for (auto _ : state) {
    // Each iteration opens a new connection, since the server closes every one after its response.
    auto record = http::http_request(deps, setup.client, options);
    if (!record) state.SkipWithError(record.error().value().c_str());
    benchmark::DoNotOptimize(record.ok());
  }
  count_bytes(state);
}
BENCHMARK(BM_HttpExchange)->Unit(benchmark::kMillisecond)->UseRealTime();

// The response record of 10 MB of bytes as JSON text.
void BM_HttpResponseJson(benchmark::State& state) {
  // The record is built by hand and never fetched, so the url's port 1 is never contacted; only
  // the JSON writing is timed.
  http::HttpResponseRecord record;
  record.url = "http://127.0.0.1:1/payload.bin";
  record.status = 200;
  record.headers = {{"content-type", "application/octet-stream"}};
  record.raw_headers = {{"content-type", {"application/octet-stream"}}};
  record.data = pseudo_random_bytes(kPayload);
  for (auto _ : state) {
    auto text = http::response_json(record);
    benchmark::DoNotOptimize(text->data());
  }
  count_bytes(state);
}
BENCHMARK(BM_HttpResponseJson)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole host side of the request: the operation as the task runs it, then the answer script.
void BM_HttpRequestAnswerScript(benchmark::State& state) {
  Setup setup;
  const http::Op op = setup.request();
  for (auto _ : state) {
    // run carries the Op the way the task does, and its text then becomes the answer script.
    auto outcome = http::run(op, setup.deps);
    if (!outcome) state.SkipWithError(outcome.error().value().c_str());
    const std::string script = answer_script(1, outcome.value().text);
    benchmark::DoNotOptimize(script.data());
  }
  count_bytes(state);
}
BENCHMARK(BM_HttpRequestAnswerScript)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillory
