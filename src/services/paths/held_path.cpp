#include "services/paths/held_path.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quillory {
namespace {

// The folder part and the last component of a path, as text. Trailing separators stay with the
// name, where they make the kernel insist on a folder.
struct Split {
  std::string folder;
  std::string name;
};

Split split_last(std::string_view path) {
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const std::string_view kept = path.substr(0, end);
  const std::string_view trailing = path.substr(end);
  const auto slash = kept.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  // "/" alone: the root is the folder and the entry is the root itself.
  if (slash + 1 == kept.size()) return {"/", "."};
  std::string folder(slash == 0 ? std::string_view("/") : kept.substr(0, slash));
  return {std::move(folder), std::string(kept.substr(slash + 1)) + std::string(trailing)};
}

}  // namespace

std::string descriptor_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::optional<std::string> descriptor_path(int fd) {
  const std::string link = descriptor_link(fd);
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }
  // A deleted object reads as its old path followed by " (deleted)": that path is no longer
  // where it is. Its link count tells it apart from a file whose name merely ends that way.
  struct stat info {};
  if (target.empty() || target.front() != '/' || ::fstat(fd, &info) != 0 || info.st_nlink == 0) {
    errno = ENOENT;
    return std::nullopt;
  }
  return target;
}

UniqueFd reopen_held(int fd, int flags) { return UniqueFd(::open(descriptor_link(fd).c_str(), flags | O_CLOEXEC)); }

Result<HeldObject, int> hold_object(const std::string& path, int flags) {
  UniqueFd fd(::open(path.c_str(), O_PATH | O_CLOEXEC | flags));
  if (!fd) return errno;
  auto real = descriptor_path(fd.get());
  if (!real) return errno;
  return HeldObject{std::move(fd), std::move(*real)};
}

std::string HeldEntry::real_path() const {
  std::string bare = name;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  if (bare == ".") return folder_path;
  if (bare == "..") {
    const auto slash = folder_path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : folder_path.substr(0, slash);
  }
  return folder_path == "/" ? "/" + bare : folder_path + "/" + bare;
}

Result<HeldEntry, int> hold_entry(std::string_view path) {
  if (path.empty()) return ENOENT;
  Split split = split_last(path);
  auto folder = hold_object(split.folder, O_DIRECTORY);
  if (!folder) return folder.error();
  return HeldEntry{std::move(folder->fd), std::move(folder->real_path), std::move(split.name)};
}

Result<struct stat, int> entry_status(const HeldEntry& entry) {
  struct stat info {};
  if (::fstatat(entry.folder.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  return info;
}

}  // namespace quillory
