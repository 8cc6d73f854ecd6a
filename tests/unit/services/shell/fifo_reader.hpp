#pragma once
// A named pipe that a test's helper program writes into: reading it waits for that program.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "base/unique_fd.hpp"

namespace quillory::testing {

class FifoReader {
 public:
  explicit FifoReader(std::string path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  }
  const std::string& path() const { return path_; }

  // Everything one writer wrote, once it has closed the pipe; nullopt when no writer came.
  // The bound only turns a hang into a failure.
  std::optional<std::string> read_one_writer() const {
    UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return std::nullopt;
    std::string out;
    for (;;) {
      pollfd watch{fd.get(), POLLIN, 0};
      // Until a writer has come, the pipe reports neither input nor its end.
      if (::poll(&watch, 1, 30'000) <= 0) return std::nullopt;
      char buffer[4096];
      const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
      if (count == 0) return out;
      if (count > 0) out.append(buffer, static_cast<std::size_t>(count));
    }
  }

 private:
  std::string path_;
};

}  // namespace quillory::testing
