#include "services/fs/file_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

#include "services/paths/io_error.hpp"
#include "services/paths/path_rules.hpp"
#include "services/paths/path_scope.hpp"
#include "base/unique_fd.hpp"

namespace quillory {
namespace {

WriteFailure failure(int errnum, bool while_writing) { return {io_error(errnum), while_writing}; }

// A name for the temporary file that no other writer picks: random, and checked by O_EXCL.
std::string temporary_name(const std::string& folder) {
  static std::atomic<std::uint64_t> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[40];
  std::snprintf(suffix, sizeof suffix, ".quillory-%016llx-%llu.tmp", static_cast<unsigned long long>(random()),
                static_cast<unsigned long long>(counter.fetch_add(1)));
  return paths::posix_rules().append_path(folder, suffix);
}

}  // namespace

Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return io_error(errno);
  struct stat info {};
  std::vector<std::uint8_t> bytes;
  if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::size_t size = 0;
  for (;;) {
    if (bytes.size() - size < 65536) bytes.resize(size + std::max<std::size_t>(65536, size / 2));
    const ssize_t got = ::read(fd.get(), bytes.data() + size, bytes.size() - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      return io_error(errno);
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  bytes.resize(size);
  return bytes;
}

Result<Unit, WriteFailure> replace_file(const std::string& path, std::span<const std::uint8_t> contents) {
  std::string target = path;
  struct stat link_info {};
  if (::lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
    // Renaming over the link would replace the link itself; the write belongs to its target.
    auto resolved = path_for_scope_check(path);
    if (!resolved) return failure(ELOOP, false);
    target = std::move(*resolved);
  }
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return failure(EISDIR, false);

  const std::string folder = paths::parent(paths::posix_rules(), target).value_or("");
  const std::string temporary = temporary_name(folder.empty() ? "." : folder);
  // Mode 0666 lets the umask decide, as for any new file.
  UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd) return failure(errno, false);
  struct Cleanup {
    const std::string& name;
    bool armed = true;
    ~Cleanup() {
      if (armed) ::unlink(name.c_str());
    }
  } cleanup{temporary};

  if (exists) {
    if (::fchmod(fd.get(), existing.st_mode & 07777) != 0) return failure(errno, false);
    // Keeping the owner works only where the system lets this user give files away; a file
    // that changes its group is still better than one left half written.
    (void)!::fchown(fd.get(), existing.st_uid, existing.st_gid);
  }
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t put = ::write(fd.get(), contents.data() + written, contents.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return failure(errno, true);
    }
    written += static_cast<std::size_t>(put);
  }
  // The data must be on disk before the rename makes it the file, or a crash could leave an
  // empty file in place of the old one.
  if (::fsync(fd.get()) != 0) return failure(errno, true);
  if (fd.close() != 0) return failure(errno, true);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return failure(errno, false);
  cleanup.armed = false;
  return Unit{};
}

}  // namespace quillory
