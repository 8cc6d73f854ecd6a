#pragma once
// Loopback peers for the HTTP client tests: the Python servers of http_test_server.py (plain
// HTTP, HTTPS with a certificate made at start, a forward proxy), started once per test
// process, and two sockets that never answer (a listener nobody accepts on) or refuse.
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "services/http/http_types.hpp"
#include "base/unique_fd.hpp"

extern char** environ;

namespace quillory::testing {

class LoopbackServers {
 public:
  static LoopbackServers& get() {
    static LoopbackServers servers;
    return servers;
  }

  int http_port() const { return http_port_; }
  int https_port() const { return https_port_; }
  int proxy_port() const { return proxy_port_; }
  const std::string& certificate() const { return certificate_; }
  std::string http(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(http_port_) + std::string(path); }
  std::string https(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(https_port_) + std::string(path);
  }
  std::string proxy() const { return "http://127.0.0.1:" + std::to_string(proxy_port_); }

  LoopbackServers(const LoopbackServers&) = delete;
  LoopbackServers& operator=(const LoopbackServers&) = delete;

  ~LoopbackServers() {
    // The servers exit when their standard input closes.
    to_child_.reset();
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  LoopbackServers() {
    std::string folder = (std::filesystem::temp_directory_path() / "quillory-http-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = folder;
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    UniqueFd child_in(in[0]);
    to_child_ = UniqueFd(in[1]);
    UniqueFd from_child(out[0]);
    UniqueFd child_out(out[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, child_in.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, child_out.get(), 1);
    const std::string script = QUILLORY_UNIT_TEST_DIR "/services/http/http_test_server.py";
    std::string python = "python3";
    char* argv[] = {python.data(), const_cast<char*>(script.c_str()), folder.data(), nullptr};
    const int rc = ::posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start python3");
    child_out.reset();
    child_in.reset();

    // The first line tells where the servers listen; it comes once all of them do.
    std::string line;
    char c = 0;
    while (::read(from_child.get(), &c, 1) == 1 && c != '\n') line.push_back(c);
    std::istringstream fields(line);
    std::string field;
    while (fields >> field) {
      const auto eq = field.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = field.substr(0, eq);
      const std::string value = field.substr(eq + 1);
      if (key == "http") http_port_ = std::stoi(value);
      if (key == "https") https_port_ = std::stoi(value);
      if (key == "proxy") proxy_port_ = std::stoi(value);
      if (key == "cert") certificate_ = value;
    }
    if (http_port_ == 0 || https_port_ == 0 || proxy_port_ == 0) {
      throw std::runtime_error("the loopback servers did not start: " + line);
    }
  }

  std::string folder_;
  pid_t pid_ = -1;
  UniqueFd to_child_;
  int http_port_ = 0;
  int https_port_ = 0;
  int proxy_port_ = 0;
  std::string certificate_;
};

// A socket bound to a loopback port. Listening, it completes connections and never answers;
// not listening, connections to its port are refused.
class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd_.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        (listening && ::listen(fd_.get(), 4) != 0) ||
        ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("loopback socket failed");
    }
    port_ = ntohs(address.sin_port);
  }
  std::string url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(port_) + std::string(path); }

 private:
  UniqueFd fd_;
  int port_ = 0;
};

}  // namespace quillory::testing
