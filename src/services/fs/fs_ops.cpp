#include "services/fs/fs_ops.hpp"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/unique_fd.hpp"
#include "json/write.hpp"
#include "services/fs/file_write.hpp"
#include "services/fs/folder_tree.hpp"
#include "services/fs/write_target.hpp"
#include "services/paths/held_path.hpp"
#include "services/paths/io_error.hpp"
#include "services/paths/path_resolve.hpp"
#include "services/paths/path_rules.hpp"

namespace quillory::fs_api {
namespace {

// How often an operation looks again when what it holds changed under it.
constexpr int kAttempts = 8;

std::string path_context(const std::string& path) { return "path: " + path; }

Error invalid_utf8() { return Error::other("path contains invalid UTF-8 characters"); }

Error refused(const std::string& path) { return Error(ErrorKind::PathNotAllowed, path); }

// The context of the operation over a failure of the system; a refusal goes as it is.
Error in_context(const std::string& context, const Error& error) {
  return error.kind() == ErrorKind::PathNotAllowed ? error : with_context(context, error);
}

// Resolves `path` against `dir`. Nothing is opened yet; with no scope installed nothing is
// permitted at all.
Result<std::string> resolve(const FsContext& context, std::string_view path, std::optional<BaseDirectory> dir) {
  auto resolved = resolve_in_base(context.env, context.identifier, path, dir);
  if (!resolved) {
    return with_context("path: " + std::string(path) + ", base dir: " + dir_diagnostic(dir), resolved.error());
  }
  if (context.scope == nullptr) return refused(resolved.value());
  return resolved;
}

// What a path that could not be held answers: a refusal when the scope does not permit it by
// name, as it would have been asked before anything was opened, otherwise the system's failure.
Error not_held(const FsContext& context, const std::string& path, int errnum) {
  if (!context.scope->permits(path)) return refused(path);
  return io_error(errnum);
}

// Holds what `path` names, links followed, when the scope permits where it really is.
Result<HeldObject> hold_permitted(const FsContext& context, const std::string& path) {
  auto held = hold_object(path);
  if (!held) return not_held(context, path, held.error());
  if (!context.scope->permits_canonical(held->real_path)) return refused(path);
  return std::move(held).value();
}

// Holds the folder of `path` and names its entry, for the operations that act on the entry
// itself and not on what a link there leads to. The scope is asked by name, as ever, and then
// about the entry where it really is: a link into the scope does not let an entry outside it be
// removed, moved or made.
Result<HeldEntry> hold_permitted_entry(const FsContext& context, const std::string& path) {
  if (!context.scope->permits(path)) return refused(path);
  auto entry = hold_entry(path);
  if (!entry) return io_error(entry.error());
  if (!context.scope->permits_canonical(entry->real_path())) return refused(path);
  return std::move(entry).value();
}

bool is_refusal(const Error& error) { return error.kind() == ErrorKind::PathNotAllowed; }

// Reads the whole file `path` leads to, when the scope permits where it really is.
Result<std::vector<std::uint8_t>> read_permitted(const FsContext& context, const std::string& path) {
  auto held = hold_permitted(context, path);
  if (!held) return in_context(path_context(path), held.error());
  UniqueFd file = reopen_held(held->fd.get(), O_RDONLY);
  if (!file) return with_context(path_context(path), io_error(errno));
  auto bytes = read_whole_fd(file.get());
  if (!bytes) return with_context(path_context(path), bytes.error());
  return bytes;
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

bool same_object(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Copies what is left of `in` to `out` from their current offsets; 0 or an errno value.
int copy_rest(int in, int out) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return EIO;
    }
    for (ssize_t put_total = 0; put_total < got;) {
      const ssize_t put = ::write(out, buffer.data() + put_total, static_cast<std::size_t>(got - put_total));
      if (put < 0) {
        if (errno == EINTR) continue;
        return EIO;
      }
      put_total += put;
    }
  }
}

// Copies the contents of `in`, `size` bytes long by its status, into `out`, then closes both;
// 0 or an errno value. The kernel copies as much as it will, the rest goes through a buffer.
int copy_contents(UniqueFd in, UniqueFd out, std::size_t size) {
  off_t offset = 0;
  ssize_t sent = ::sendfile(out.get(), in.get(), &offset, size);
  if (sent < 0 && errno != ENOSYS && errno != EINVAL) return errno;
  if (sent < 0 || static_cast<std::size_t>(sent) != size) {
    if (sent < 0) sent = 0;
    if (::lseek(in.get(), sent, SEEK_SET) < 0 || ::lseek(out.get(), sent, SEEK_SET) < 0) return EIO;
    if (const int failed = copy_rest(in.get(), out.get()); failed != 0) return failed;
  }
  if (out.close() != 0 || in.close() != 0) return errno;
  return 0;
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
  auto resolved = resolve(context, path, dir);
  if (!resolved) return resolved;
  if (!context.scope->permits(resolved.value())) return refused(resolved.value());
  return resolved;
}

Result<std::vector<std::uint8_t>> read_file(const FsContext& context, std::string_view path,
                                            std::optional<BaseDirectory> dir) {
  auto resolved = resolve(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  return read_permitted(context, resolved.value());
}

Result<std::string> read_text_file(const FsContext& context, std::string_view path,
                                   std::optional<BaseDirectory> dir) {
  auto resolved = resolve(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  auto bytes = read_permitted(context, resolved.value());
  if (!bytes) return std::move(bytes).error();
  std::string text(bytes->begin(), bytes->end());
  if (!paths::is_valid_utf8(text)) {
    return Error::other(path_context(resolved.value())).caused_by("stream did not contain valid UTF-8");
  }
  return text;
}

Result<Unit> write_file(const FsContext& context, std::string_view path, std::span<const std::uint8_t> contents,
                        std::optional<BaseDirectory> dir) {
  auto resolved = resolve(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  auto written = replace_file(resolved.value(), contents, context.scope);
  if (!written) {
    const WriteFailure& failure = written.error();
    if (failure.stage != WriteFailure::Stage::opening) return failure.error;
    return with_context(path_context(resolved.value()), failure.error);
  }
  return Unit{};
}

Result<std::vector<DiskEntry>> read_dir(const FsContext& context, std::string_view path,
                                        std::optional<BaseDirectory> dir, bool recursive) {
  auto resolved = resolve(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  const std::string& checked = resolved.value();
  auto held = hold_permitted(context, checked);
  if (!held) return in_context(path_context(checked), held.error());
  UniqueFd folder(::openat(held->fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return with_context(path_context(checked), io_error(errno));
  auto entries = list_folder_tree(std::move(folder), checked, recursive);
  if (!entries) return with_context(path_context(checked), entries.error());
  // A name that is no text fails the answer, not the listing, so its error has no context.
  if (!all_text(entries.value())) return invalid_utf8();
  return entries;
}

Result<Unit> copy_file(const FsContext& context, std::string_view source, std::string_view destination,
                       std::optional<BaseDirectory> dir) {
  auto from = resolve(context, source, dir);
  if (!from) return std::move(from).error();
  auto source_held = hold_object(from.value());
  if (!source_held) {
    if (!context.scope->permits(from.value())) return refused(from.value());
  } else if (!context.scope->permits_canonical(source_held->real_path)) {
    return refused(from.value());
  }
  auto to = resolve(context, destination, dir);
  if (!to) return std::move(to).error();
  const std::string failure_context = "source: " + from.value() + ", dest: " + to.value();
  auto fail = [&](int errnum) { return with_context(failure_context, io_error(errnum)); };

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto target = hold_write_target(to.value(), context.scope);
    int target_error = 0;
    if (!target) {
      if (target.error().refused) return refused(to.value());
      target_error = target.error().errnum;
      // The destination's status is asked before the source's; only its absence waits until the
      // destination is opened.
      if (target_error != ENOENT && target_error != ENOTDIR) return fail(target_error);
    }
    if (!source_held) return fail(source_held.error());
    struct stat from_info {};
    if (::fstat(source_held->fd.get(), &from_info) != 0) return fail(errno);
    // Only regular files are copied, onto regular files.
    if (!S_ISREG(from_info.st_mode)) return fail(EINVAL);
    if (target && target->existing) {
      if (!S_ISREG(target->info.st_mode)) return fail(EINVAL);
      if (same_object(target->info, from_info)) return fail(EEXIST);
    }
    UniqueFd in = reopen_held(source_held->fd.get(), O_RDONLY);
    if (!in) return fail(errno);
    if (target_error != 0) {
      // Creating a file under a name with a trailing "/" fails as a folder would, once the
      // folder above is found.
      if (to->back() == '/' && hold_entry(to.value())) return fail(EISDIR);
      return fail(target_error);
    }

    UniqueFd out;
    if (target->existing) {
      out = reopen_held(target->existing->fd.get(), O_WRONLY | O_TRUNC);
    } else {
      const HeldEntry& entry = *target->created;
      out = UniqueFd(::openat(entry.folder.get(), entry.name.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IWUSR));
      // A link took the free name since it was found: where it leads is asked about afresh.
      if (!out && errno == ELOOP) continue;
    }
    if (!out) return fail(errno);
    if (::fchmod(out.get(), from_info.st_mode & 07777) != 0) return fail(errno);
    if (const int failed = copy_contents(std::move(in), std::move(out), static_cast<std::size_t>(from_info.st_size));
        failed != 0) {
      return fail(failed);
    }
    return Unit{};
  }
  return fail(ELOOP);
}

Result<Unit> create_dir(const FsContext& context, std::string_view path, std::optional<BaseDirectory> dir,
                        bool recursive) {
  auto resolved = resolve(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  const std::string& checked = resolved.value();
  if (recursive) {
    auto made = create_folder_tree(*context.scope, checked);
    if (!made) return in_context(path_context(checked), made.error());
    return Unit{};
  }
  const std::string failure_context = path_context(checked) + " (non recursive)";
  auto entry = hold_permitted_entry(context, checked);
  if (!entry) return in_context(failure_context, entry.error());
  auto made = errno_result(::mkdirat(entry->folder.get(), entry->name.c_str(), 0777));
  if (!made) return with_context(failure_context, made.error());
  return Unit{};
}

Result<Unit> remove_dir(const FsContext& context, std::string_view path, std::optional<BaseDirectory> dir,
                        bool recursive) {
  auto resolved = resolve(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  const std::string& checked = resolved.value();
  const std::string failure_context = path_context(checked) + (recursive ? "" : " (non recursive)");
  auto entry = hold_permitted_entry(context, checked);
  if (!entry) return in_context(failure_context, entry.error());
  auto removed = recursive ? remove_folder_tree(*entry)
                           : errno_result(::unlinkat(entry->folder.get(), entry->name.c_str(), AT_REMOVEDIR));
  if (!removed) return with_context(failure_context, removed.error());
  return Unit{};
}

Result<Unit> remove_file(const FsContext& context, std::string_view path, std::optional<BaseDirectory> dir) {
  auto resolved = resolve(context, path, dir);
  if (!resolved) return std::move(resolved).error();
  const std::string& checked = resolved.value();
  auto entry = hold_permitted_entry(context, checked);
  if (!entry) return in_context(path_context(checked), entry.error());
  // Without AT_REMOVEDIR, unlinkat never takes a folder with it.
  auto removed = errno_result(::unlinkat(entry->folder.get(), entry->name.c_str(), 0));
  if (!removed) return with_context(path_context(checked), removed.error());
  return Unit{};
}

Result<Unit> rename_file(const FsContext& context, std::string_view old_path, std::string_view new_path,
                         std::optional<BaseDirectory> dir) {
  auto from = resolve(context, old_path, dir);
  if (!from) return std::move(from).error();
  auto from_entry = hold_permitted_entry(context, from.value());
  if (!from_entry && is_refusal(from_entry.error())) return std::move(from_entry).error();
  auto to = resolve(context, new_path, dir);
  if (!to) return std::move(to).error();
  auto to_entry = hold_permitted_entry(context, to.value());
  if (!to_entry && is_refusal(to_entry.error())) return std::move(to_entry).error();
  const std::string failure_context = "old: " + from.value() + ", new: " + to.value();
  if (!from_entry) return with_context(failure_context, from_entry.error());
  if (!to_entry) return with_context(failure_context, to_entry.error());
  auto renamed = errno_result(
      ::renameat(from_entry->folder.get(), from_entry->name.c_str(), to_entry->folder.get(), to_entry->name.c_str()));
  if (!renamed) return with_context(failure_context, renamed.error());
  return Unit{};
}

}  // namespace quillory::fs_api
