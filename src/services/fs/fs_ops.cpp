#include "services/fs/fs_ops.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "json/write.hpp"
#include "services/fs/file_write.hpp"
#include "services/paths/io_error.hpp"
#include "services/paths/path_resolve.hpp"
#include "services/paths/path_rules.hpp"

namespace quillory::fs_api {
namespace {
namespace fs = std::filesystem;

std::string path_context(const std::string& path) { return "path: " + path; }

Error invalid_utf8() { return Error::other("path contains invalid UTF-8 characters"); }

// Closes a DIR* stream when the listing ends, whichever way it ends.
struct DirStream {
  DIR* dir;
  ~DirStream() {
    if (dir != nullptr) ::closedir(dir);
  }
};

// The folders a recursive listing is inside of, by device and inode.
using FolderChain = std::vector<std::pair<dev_t, ino_t>>;

bool on_chain(const FolderChain& chain, const struct stat& info) {
  for (const auto& [device, inode] : chain) {
    if (device == info.st_dev && inode == info.st_ino) return true;
  }
  return false;
}

// Lists one folder; entries whose metadata cannot be read (a dangling link) are left out.
// `chain` holds the folders above this one: a link back to one of them is listed as a folder
// but not entered, or a recursive listing would never end.
Result<std::vector<DiskEntry>> list_folder(const std::string& folder, bool recursive, FolderChain& chain) {
  DirStream stream{::opendir(folder.c_str())};
  if (stream.dir == nullptr) return io_error(errno);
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
    if (::stat(path.c_str(), &info) != 0) continue;
    DiskEntry disk_entry{path, std::string(name), std::nullopt};
    if (S_ISDIR(info.st_mode)) {
      disk_entry.children.emplace();
      if (recursive && !on_chain(chain, info)) {
        chain.emplace_back(info.st_dev, info.st_ino);
        auto children = list_folder(path, true, chain);
        chain.pop_back();
        if (!children) return children;
        *disk_entry.children = std::move(children).value();
      }
    }
    entries.push_back(std::move(disk_entry));
  }
  return entries;
}

// True when every path and name of the listing, nested ones included, is valid UTF-8.
bool all_text(const std::vector<DiskEntry>& entries) {
  for (const DiskEntry& entry : entries) {
    if (!paths::is_valid_utf8(entry.path) || (entry.name && !paths::is_valid_utf8(*entry.name))) return false;
    if (entry.children && !all_text(*entry.children)) return false;
  }
  return true;
}

Result<Unit> errno_result(int status) {
  if (status != 0) return io_error(errno);
  return Unit{};
}

Result<Unit> remove_tree(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return io_error(errno);
  // A link to a folder is removed as a link: what it points to is not below this path.
  if (S_ISLNK(info.st_mode)) return errno_result(::unlink(path.c_str()));
  if (!S_ISDIR(info.st_mode)) return io_error(ENOTDIR);
  std::error_code error;
  fs::remove_all(path, error);
  if (error) return io_error(error);
  return Unit{};
}

}  // namespace

void append_disk_entries(std::string& out, const std::vector<DiskEntry>& entries) {
  out.push_back('[');
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out.push_back(',');
    const DiskEntry& entry = entries[i];
    out += "{\"path\":";
    json::append_string(out, entry.path);
    out += ",\"name\":";
    if (entry.name) {
      json::append_string(out, *entry.name);
    } else {
      out += "null";
    }
    if (entry.children) {
      out += ",\"children\":";
      append_disk_entries(out, *entry.children);
    }
    out.push_back('}');
  }
  out.push_back(']');
}

std::string dir_diagnostic(std::optional<BaseDirectory> dir) {
  return dir ? "BaseDirectory::" + std::string(base_directory_name(*dir)) : std::string("no base directory");
}

Result<std::string> resolve_and_test(const FsContext& context, std::string_view path,
                                     std::optional<BaseDirectory> dir) {
  auto resolved = resolve_in_base(context.env, context.identifier, path, dir);
  if (!resolved) {
    return with_context("path: " + std::string(path) + ", base dir: " + dir_diagnostic(dir), resolved.error());
  }
  if (context.scope == nullptr || !context.scope->permits(resolved.value())) {
    return Error(ErrorKind::PathNotAllowed, resolved.value());
  }
  return resolved;
}

Result<std::vector<std::uint8_t>> read_file(const FsContext& context, std::string_view path,
                                            std::optional<BaseDirectory> dir) {
  auto resolved = resolve_and_test(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  auto bytes = read_whole_file(resolved.value());
  if (!bytes) return with_context(path_context(resolved.value()), bytes.error());
  return bytes;
}

Result<std::string> read_text_file(const FsContext& context, std::string_view path,
                                   std::optional<BaseDirectory> dir) {
  auto resolved = resolve_and_test(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  auto bytes = read_whole_file(resolved.value());
  if (!bytes) return with_context(path_context(resolved.value()), bytes.error());
  std::string text(bytes->begin(), bytes->end());
  if (!paths::is_valid_utf8(text)) {
    return Error::other(path_context(resolved.value())).caused_by("stream did not contain valid UTF-8");
  }
  return text;
}

Result<Unit> write_file(const FsContext& context, std::string_view path, std::span<const std::uint8_t> contents,
                        std::optional<BaseDirectory> dir) {
  auto resolved = resolve_and_test(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  auto written = replace_file(resolved.value(), contents);
  if (!written) {
    const WriteFailure& failure = written.error();
    if (failure.while_writing) return failure.error;
    return with_context(path_context(resolved.value()), failure.error);
  }
  return Unit{};
}

Result<std::vector<DiskEntry>> read_dir(const FsContext& context, std::string_view path,
                                        std::optional<BaseDirectory> dir, bool recursive) {
  auto resolved = resolve_and_test(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  FolderChain chain;
  struct stat top {};
  if (::stat(resolved->c_str(), &top) == 0) chain.emplace_back(top.st_dev, top.st_ino);
  auto entries = list_folder(resolved.value(), recursive, chain);
  if (!entries) return with_context(path_context(resolved.value()), entries.error());
  // A name that is no text fails the answer, not the listing, so its error has no context.
  if (!all_text(entries.value())) return invalid_utf8();
  return entries;
}

Result<Unit> copy_file(const FsContext& context, std::string_view source, std::string_view destination,
                       std::optional<BaseDirectory> dir) {
  auto from = resolve_and_test(context, source, dir);
  if (!from) return std::move(from).error();
  auto to = resolve_and_test(context, destination, dir);
  if (!to) return std::move(to).error();
  std::error_code error;
  fs::copy_file(from.value(), to.value(), fs::copy_options::overwrite_existing, error);
  if (error) return with_context("source: " + from.value() + ", dest: " + to.value(), io_error(error));
  return Unit{};
}

Result<Unit> create_dir(const FsContext& context, std::string_view path, std::optional<BaseDirectory> dir,
                        bool recursive) {
  auto resolved = resolve_and_test(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  if (recursive) {
    std::error_code error;
    fs::create_directories(resolved.value(), error);
    if (error) return with_context(path_context(resolved.value()), io_error(error));
    return Unit{};
  }
  auto made = errno_result(::mkdir(resolved->c_str(), 0777));
  if (!made) return with_context(path_context(resolved.value()) + " (non recursive)", made.error());
  return Unit{};
}

Result<Unit> remove_dir(const FsContext& context, std::string_view path, std::optional<BaseDirectory> dir,
                        bool recursive) {
  auto resolved = resolve_and_test(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  if (recursive) {
    auto removed = remove_tree(resolved.value());
    if (!removed) return with_context(path_context(resolved.value()), removed.error());
    return Unit{};
  }
  auto removed = errno_result(::rmdir(resolved->c_str()));
  if (!removed) return with_context(path_context(resolved.value()) + " (non recursive)", removed.error());
  return Unit{};
}

Result<Unit> remove_file(const FsContext& context, std::string_view path, std::optional<BaseDirectory> dir) {
  auto resolved = resolve_and_test(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  // unlink, unlike remove, never takes a folder with it.
  auto removed = errno_result(::unlink(resolved->c_str()));
  if (!removed) return with_context(path_context(resolved.value()), removed.error());
  return Unit{};
}

Result<Unit> rename_file(const FsContext& context, std::string_view old_path, std::string_view new_path,
                         std::optional<BaseDirectory> dir) {
  auto from = resolve_and_test(context, old_path, dir);
  if (!from) return std::move(from).error();
  auto to = resolve_and_test(context, new_path, dir);
  if (!to) return std::move(to).error();
  auto renamed = errno_result(::rename(from->c_str(), to->c_str()));
  if (!renamed) return with_context("old: " + from.value() + ", new: " + to.value(), renamed.error());
  return Unit{};
}

}  // namespace quillory::fs_api
