#include "services/fs/file_write.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <variant>

#include "base/large_buffer.hpp"
#include "base/unique_fd.hpp"
#include "services/fs/write_target.hpp"
#include "services/paths/held_path.hpp"
#include "services/paths/io_error.hpp"

namespace quillory {
namespace {

// How often a write looks again when what it holds changed under it (a link swapped, a
// temporary file cleared by another writer) before it gives up.
constexpr int kAttempts = 8;

WriteFailure opening(int errnum) { return {io_error(errnum), WriteFailure::Stage::opening}; }
WriteFailure writing(int errnum) { return {io_error(errnum), WriteFailure::Stage::writing}; }

// A folder that takes no new entry for this user: the file can still be written in place.
bool folder_is_closed(int errnum) { return errnum == EACCES || errnum == EPERM; }

bool same_object(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

Result<Unit, WriteFailure> write_all(int fd, std::span<const std::uint8_t> contents) {
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t put = ::write(fd, contents.data() + written, contents.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return writing(errno);
    }
    written += static_cast<std::size_t>(put);
  }
  return Unit{};
}

// A plain write into the file itself: what a write that cannot replace the file does.
Result<Unit, WriteFailure> write_in_place(UniqueFd file, bool regular, std::span<const std::uint8_t> contents) {
  if (regular && ::ftruncate(file.get(), 0) != 0) return opening(errno);
  if (auto written = write_all(file.get(), contents); !written) return written;
  if (file.close() != 0) return writing(errno);
  return Unit{};
}

int lock(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Removes a temporary file that a crashed write left under `name`. A writer holds a lock on its
// temporary file for as long as the file has a name, so a file that can be locked and still
// has that name belongs to nobody. A file of another writer is left alone: the caller finds the
// name free once that writer is done.
int clear_leftover(int folder, const std::string& name) {
  UniqueFd file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) {
    if (errno == ENOENT) return 0;
    // A link in the temporary file's place is nobody's file either.
    if (errno == ELOOP) return ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
    return errno;
  }
  if (const int failed = lock(file.get()); failed != 0) return failed;
  struct stat held {};
  struct stat named {};
  if (::fstat(file.get(), &held) != 0) return errno;
  if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !same_object(held, named)) return 0;
  if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) return errno;
  return 0;
}

std::optional<std::vector<std::string>> attribute_names(int fd) {
  std::vector<char> buffer;
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(fd, buffer.data(), buffer.size());
    if (got >= 0) {
      buffer.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return std::nullopt;
  }
  std::vector<std::string> names;
  for (std::size_t start = 0; start < buffer.size();) {
    const std::size_t end =
        std::find(buffer.begin() + static_cast<std::ptrdiff_t>(start), buffer.end(), '\0') - buffer.begin();
    if (end > start) names.emplace_back(buffer.data() + start, end - start);
    start = end + 1;
  }
  return names;
}

std::optional<std::vector<char>> attribute_value(int fd, const std::string& name) {
  std::vector<char> value;
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

// Gives the temporary file what the file it replaces has besides its contents: owner, group,
// mode and every extended attribute (POSIX ACLs are the system.posix_acl_* attributes). False
// when any of it cannot be given, and the file has to be written in place instead.
bool take_over_attributes(int temporary, const struct stat& old, int source) {
  struct stat fresh {};
  if (::fstat(temporary, &fresh) != 0) return false;
  if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) && ::fchown(temporary, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  if (::fchmod(temporary, old.st_mode & 07777) != 0) return false;

  auto names = attribute_names(source);
  if (!names) {
    if (errno != ENOTSUP) return false;
    names.emplace();
  }
  for (const auto& name : *names) {
    // Capabilities fall off a file that is written to; a new file would keep them.
    if (name == "security.capability") return false;
    const auto value = attribute_value(source, name);
    if (!value || ::fsetxattr(temporary, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  // What the new file got from its folder (a default ACL) and the old one did not have goes.
  auto own = attribute_names(temporary);
  if (!own) return errno == ENOTSUP;
  for (const auto& name : *own) {
    if (std::find(names->begin(), names->end(), name) != names->end()) continue;
    if (::fremovexattr(temporary, name.c_str()) != 0 && errno != ENODATA) return false;
  }
  return true;
}

// A replacement that cannot keep what the file has besides its contents asks for the file to be
// written in place instead.
struct InPlace {};
using Replaced = std::variant<Unit, WriteFailure, InPlace>;

// The new contents while they are written. A named one is removed unless it took the file's
// place.
struct Temporary {
  int folder = -1;
  UniqueFd file;
  std::string name;  // empty while the file has none
  Temporary() = default;
  Temporary(Temporary&& other) noexcept
      : folder(other.folder), file(std::move(other.file)), name(std::exchange(other.name, {})) {}
  Temporary& operator=(Temporary&&) = delete;
  ~Temporary() {
    if (!name.empty()) ::unlinkat(folder, name.c_str(), 0);
  }
};

std::variant<Temporary, WriteFailure, InPlace> make_temporary(const HeldEntry& entry, bool replacing,
                                                              TemporaryFile kind) {
  // A new file gets what the umask leaves of 0666, as any new file; a replacement starts closed
  // and takes the old file's mode before anything is written.
  const mode_t mode = replacing ? 0600 : 0666;
  Temporary temporary;
  temporary.folder = entry.folder.get();
  auto closed_or_failed = [&](int errnum) -> std::variant<Temporary, WriteFailure, InPlace> {
    if (replacing && folder_is_closed(errnum)) return InPlace{};
    return opening(errnum);
  };
  if (kind == TemporaryFile::unnamed_when_possible) {
    temporary.file = UniqueFd(::openat(entry.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (temporary.file) {
      if (const int failed = lock(temporary.file.get()); failed != 0) return opening(failed);
      return temporary;
    }
    // File systems without O_TMPFILE answer with one of these; the named form serves them.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return closed_or_failed(errno);
  }
  const std::string name = temporary_name(entry.name);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    UniqueFd file(
        ::openat(entry.folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file) {
      if (errno != EEXIST) return closed_or_failed(errno);
      if (const int failed = clear_leftover(entry.folder.get(), name); failed != 0) return closed_or_failed(failed);
      continue;
    }
    if (const int failed = lock(file.get()); failed != 0) return opening(failed);
    // Between creating the file and locking it, another writer may have taken it for a
    // leftover and removed it.
    struct stat held {};
    struct stat named {};
    if (::fstat(file.get(), &held) != 0) return opening(errno);
    if (::fstatat(entry.folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !same_object(held, named)) {
      continue;
    }
    temporary.file = std::move(file);
    temporary.name = name;
    return temporary;
  }
  return opening(EEXIST);
}

// Gives an unnamed temporary file the name `name` in its folder; EEXIST when the name is taken.
int link_unnamed(const Temporary& temporary, const std::string& name) {
  if (::linkat(AT_FDCWD, descriptor_link(temporary.file.get()).c_str(), temporary.folder, name.c_str(),
               AT_SYMLINK_FOLLOW) == 0) {
    return 0;
  }
  // Without /proc, a process that may read any file can still link the descriptor itself.
  if (errno == ENOENT && ::linkat(temporary.file.get(), "", temporary.folder, name.c_str(), AT_EMPTY_PATH) == 0) {
    return 0;
  }
  return errno;
}

// Puts the complete temporary file in the entry's place; 0 or an errno value.
int put_in_place(Temporary& temporary, const HeldEntry& entry, bool replacing) {
  if (temporary.name.empty()) {
    // A new file takes its name directly, so that no other name ever shows.
    if (!replacing) {
      const int linked = link_unnamed(temporary, entry.name);
      if (linked != EEXIST) return linked;
    }
    // A name that exists cannot be linked over: the file takes the temporary name, then the
    // rename swaps it in. Only a crash between the two leaves that name behind, and the next
    // write of the same file removes it.
    const std::string name = temporary_name(entry.name);
    for (int attempt = 0;; ++attempt) {
      const int linked = link_unnamed(temporary, name);
      if (linked == 0) break;
      if (linked != EEXIST || attempt + 1 == kAttempts) return linked;
      if (const int failed = clear_leftover(entry.folder.get(), name); failed != 0) return failed;
    }
    temporary.name = name;
  }
  if (::renameat(entry.folder.get(), temporary.name.c_str(), entry.folder.get(), entry.name.c_str()) != 0) {
    return errno;
  }
  temporary.name.clear();
  return 0;
}

// Writes `contents` to a temporary file in the entry's folder and puts it in the entry's place.
// `old` and `source` describe the file being replaced, when there is one.
Replaced replace_entry(const HeldEntry& entry, std::span<const std::uint8_t> contents, const struct stat* old,
                       int source, TemporaryFile kind) {
  const bool replacing = old != nullptr;
  auto made = make_temporary(entry, replacing, kind);
  if (auto* failure = std::get_if<WriteFailure>(&made)) return std::move(*failure);
  if (std::holds_alternative<InPlace>(made)) return InPlace{};
  Temporary& temporary = std::get<Temporary>(made);

  if (replacing && !take_over_attributes(temporary.file.get(), *old, source)) return InPlace{};
  if (auto written = write_all(temporary.file.get(), contents); !written) return std::move(written).error();
  // The data must be on disk before the file takes the old one's place, or a crash could leave
  // an empty file where the old one was.
  if (::fsync(temporary.file.get()) != 0) return writing(errno);
  if (const int failed = put_in_place(temporary, entry, replacing); failed != 0) return opening(failed);
  if (temporary.file.close() != 0) return writing(errno);
  return Unit{};
}

// The folder entry of a file held open, checked to be that file still.
std::optional<HeldEntry> entry_of(const HeldObject& file, const struct stat& info) {
  auto entry = hold_entry(file.real_path);
  if (!entry || entry->real_path() != file.real_path) return std::nullopt;
  auto status = entry_status(*entry);
  if (!status || !same_object(*status, info)) return std::nullopt;
  return std::move(entry).value();
}

}  // namespace

std::string temporary_name(std::string_view name) {
  // FNV-1a: short, stable across runs, and the same for every write of one entry.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  char text[40];
  std::snprintf(text, sizeof text, ".quillory-%016llx.tmp", static_cast<unsigned long long>(hash));
  return text;
}

Result<std::vector<std::uint8_t>> read_whole_fd(int fd) {
  struct stat info {};
  std::vector<std::uint8_t> bytes;
  // Room for the size the file has now and a little more, so that reading up to the end needs
  // no second buffer; a file that grows meanwhile gets half as much again, as often as needed.
  if (::fstat(fd, &info) == 0 && info.st_size > 0) reserve_large(bytes, static_cast<std::size_t>(info.st_size) + 65536);
  std::size_t size = 0;
  for (;;) {
    if (bytes.size() - size < 65536) {
      bytes.resize(std::max(bytes.capacity(), size + std::max<std::size_t>(65536, size / 2)));
    }
    const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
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

Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return io_error(errno);
  return read_whole_fd(fd.get());
}

Result<Unit, WriteFailure> replace_file(const std::string& path, std::span<const std::uint8_t> contents,
                                        const PathScope* scope, TemporaryFile temporary) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto target = hold_write_target(path, scope);
    if (!target) {
      if (target.error().refused)
        return WriteFailure{Error(ErrorKind::PathNotAllowed, path), WriteFailure::Stage::refused};
      return opening(target.error().errnum);
    }
    if (target->created) {
      // A name with a trailing "/" can only be a folder, which a write does not make.
      if (target->created->name.back() == '/') return opening(ENOTDIR);
      auto replaced = replace_entry(*target->created, contents, nullptr, -1, temporary);
      if (auto* failure = std::get_if<WriteFailure>(&replaced)) return std::move(*failure);
      return Unit{};
    }

    const struct stat& info = target->info;
    if (S_ISDIR(info.st_mode)) return opening(EISDIR);
    const bool regular = S_ISREG(info.st_mode);
    // Opening the file for writing first is the plain write's own test of whether this user may
    // write it; a pipe waits here for a reader, as it would for a plain write.
    UniqueFd file = reopen_held(target->existing->fd.get(), O_WRONLY | O_NOCTTY);
    if (!file) return opening(errno);
    // A rename would turn a pipe or device into a file, leave other hard links with the old
    // contents, and keep set-ID bits that a write clears.
    if (!regular || info.st_nlink > 1 || (info.st_mode & (S_ISUID | S_ISGID)) != 0) {
      return write_in_place(std::move(file), regular, contents);
    }
    auto entry = entry_of(*target->existing, info);
    if (!entry) {
      // The file moved since it was held, or its folder cannot be held: look again, and write
      // in place when that does not help.
      if (attempt + 1 < kAttempts) continue;
      return write_in_place(std::move(file), regular, contents);
    }
    auto replaced = replace_entry(*entry, contents, &info, file.get(), temporary);
    if (std::holds_alternative<InPlace>(replaced)) return write_in_place(std::move(file), regular, contents);
    if (auto* failure = std::get_if<WriteFailure>(&replaced)) return std::move(*failure);
    return Unit{};
  }
  return opening(ELOOP);
}

}  // namespace quillory
