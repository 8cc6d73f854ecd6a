#include "services/fs/folder_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "services/paths/io_error.hpp"
#include "services/paths/path_rules.hpp"

namespace quillory::fs_api {
namespace {

// How often the making of folders looks again when a link took the place of one it made.
constexpr int kAttempts = 8;

// Closes a DIR* stream when the listing ends, whichever way it ends.
struct DirStream {
  DIR* dir = nullptr;
  explicit DirStream(DIR* stream) : dir(stream) {}
  DirStream(DirStream&& other) noexcept : dir(std::exchange(other.dir, nullptr)) {}
  DirStream& operator=(DirStream&&) = delete;
  ~DirStream() {
    if (dir != nullptr) ::closedir(dir);
  }
};

// Opens a folder stream on `folder`, which it takes over.
Result<DirStream> open_stream(UniqueFd folder) {
  DIR* dir = ::fdopendir(folder.get());
  if (dir == nullptr) return io_error(errno);
  folder.release();
  return DirStream{dir};
}

// The folders a recursive listing is inside of, by device and inode.
using FolderChain = std::vector<std::pair<dev_t, ino_t>>;

bool on_chain(const FolderChain& chain, const struct stat& info) {
  for (const auto& [device, inode] : chain) {
    if (device == info.st_dev && inode == info.st_ino) return true;
  }
  return false;
}

// `chain` holds the folders above this one: a link back to one of them is listed as a folder but
// not entered, or a recursive listing would never end.
Result<std::vector<DiskEntry>> list_folder(UniqueFd folder_fd, const std::string& folder, bool recursive,
                                           FolderChain& chain) {
  auto opened = open_stream(std::move(folder_fd));
  if (!opened) return std::move(opened).error();
  DirStream& stream = opened.value();
  std::vector<DiskEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream.dir);
    if (entry == nullptr) {
      if (errno != 0) return io_error(errno);
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = paths::posix_rules().append_path(folder, name);
    struct stat info {};
    if (::fstatat(::dirfd(stream.dir), entry->d_name, &info, 0) != 0) continue;
    DiskEntry disk_entry{path, std::string(name), std::nullopt};
    if (S_ISDIR(info.st_mode)) {
      disk_entry.children.emplace();
      if (recursive && !on_chain(chain, info)) {
        UniqueFd child(::openat(::dirfd(stream.dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!child) return io_error(errno);
        chain.emplace_back(info.st_dev, info.st_ino);
        auto children = list_folder(std::move(child), path, true, chain);
        chain.pop_back();
        if (!children) return children;
        *disk_entry.children = std::move(children).value();
      }
    }
    entries.push_back(std::move(disk_entry));
  }
  return entries;
}

Result<Unit> errno_result(int status) {
  if (status != 0) return io_error(errno);
  return Unit{};
}

// Removes everything in the open folder `folder`. Nothing is followed: a link inside goes as a
// link, and a folder that is swapped for a link while this runs is not entered.
int remove_contents(UniqueFd folder) {
  auto opened = open_stream(std::move(folder));
  if (!opened) return errno;
  DirStream& stream = opened.value();
  const int at = ::dirfd(stream.dir);
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream.dir);
    if (entry == nullptr) return errno;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return errno;
    }
    if (S_ISDIR(info.st_mode)) {
      UniqueFd child(::openat(at, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (child) {
        if (const int failed = remove_contents(std::move(child)); failed != 0) return failed;
        if (::unlinkat(at, entry->d_name, AT_REMOVEDIR) != 0 && errno != ENOENT) return errno;
        continue;
      }
      if (errno == ENOENT) continue;
      // No longer a folder: it goes as whatever it is now.
      if (errno != ENOTDIR && errno != ELOOP) return errno;
    }
    if (::unlinkat(at, entry->d_name, 0) != 0 && errno != ENOENT) return errno;
  }
}

// The text before and after the last separator, separators at the end left out. A path of one
// name has the folder "."; the root has no name.
std::pair<std::string, std::string> split_last_name(const std::string& path) {
  const auto last = path.find_last_not_of('/');
  if (last == std::string::npos) return {"/", ""};
  const std::string trimmed = path.substr(0, last + 1);
  const auto cut = trimmed.rfind('/');
  if (cut == std::string::npos) return {".", trimmed};
  return {cut == 0 ? std::string("/") : trimmed.substr(0, cut), trimmed.substr(cut + 1)};
}

}  // namespace

Result<std::vector<DiskEntry>> list_folder_tree(UniqueFd folder, const std::string& path, bool recursive) {
  FolderChain chain;
  struct stat top {};
  if (::fstat(folder.get(), &top) == 0) chain.emplace_back(top.st_dev, top.st_ino);
  return list_folder(std::move(folder), path, recursive, chain);
}

Result<Unit> remove_folder_tree(const HeldEntry& entry) {
  auto status = entry_status(entry);
  if (!status) return io_error(status.error());
  // A link to a folder is removed as a link: what it points to is not below this path.
  if (S_ISLNK(status->st_mode)) return errno_result(::unlinkat(entry.folder.get(), entry.name.c_str(), 0));
  if (!S_ISDIR(status->st_mode)) return io_error(ENOTDIR);
  UniqueFd folder(::openat(entry.folder.get(), entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) return io_error(errno);
  if (const int failed = remove_contents(std::move(folder)); failed != 0) return io_error(failed);
  if (::unlinkat(entry.folder.get(), entry.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
    return io_error(errno);
  }
  return Unit{};
}

// Creates `path` and every missing folder above it. The deepest folder that exists is held, the
// scope is asked about `path` by name and about the folders to be made below the held one, and
// each new folder is made and held relative to the one above, so a link swapped in on the way
// is never followed.
Result<Unit> create_folder_tree(const PathScope& scope, const std::string& path) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::vector<std::string> missing;  // innermost first
    std::string existing = path;
    Result<HeldObject, int> held = ENOENT;
    for (;;) {
      held = hold_object(existing);
      // ENOTDIR: a file where a folder should be, or a trailing "/" after a file; the folder
      // above is the one that decides.
      if (held || (held.error() != ENOENT && held.error() != ENOTDIR)) break;
      auto [folder, name] = split_last_name(existing);
      if (name.empty()) break;
      // "." and ".." name no folder to make, as for the standard library's create_directories.
      if (name != "." && name != "..") missing.push_back(std::move(name));
      existing = std::move(folder);
    }
    if (!scope.permits(path)) return Error(ErrorKind::PathNotAllowed, path);
    if (!held) return io_error(held.error());
    std::string below = held->real_path;
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
      below = (below == "/" ? "/" : below + "/") + *name;
    }
    if (!scope.permits_canonical(below)) return Error(ErrorKind::PathNotAllowed, path);
    struct stat info {};
    if (::fstat(held->fd.get(), &info) != 0) return io_error(errno);
    if (!S_ISDIR(info.st_mode)) return io_error(ENOTDIR);

    UniqueFd folder = std::move(held->fd);
    bool look_again = false;
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
      if (::mkdirat(folder.get(), name->c_str(), 0777) != 0) {
        if (errno != EEXIST) return io_error(errno);
        // What is there already must be a folder, or lead to one.
        struct stat there {};
        if (::fstatat(folder.get(), name->c_str(), &there, 0) != 0 || !S_ISDIR(there.st_mode)) {
          return io_error(EEXIST);
        }
      }
      UniqueFd next(::openat(folder.get(), name->c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!next) {
        // A link: where it leads is asked about afresh.
        if (errno == ENOTDIR || errno == ELOOP) {
          look_again = true;
          break;
        }
        return io_error(errno);
      }
      folder = std::move(next);
    }
    if (!look_again) return Unit{};
  }
  return io_error(ELOOP);
}

}  // namespace quillory::fs_api
