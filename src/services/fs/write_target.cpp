/*
 * Finds where a write to a path would land by holding each step open rather than opening the whole
 * path at once. Each pass first tries the object the path names. On ENOENT it holds the last entry
 * and checks its status: a free entry becomes the creation target, and a dangling link is
 * rewritten to where it points and walked again. There are at most kMaxHops + 1 passes.
 */
#include "services/fs/write_target.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quillory {
namespace {

// As many links as the kernel follows along one path.
constexpr int kMaxHops = 40;

std::optional<std::string> read_link_at(const HeldEntry& entry) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(entry.folder.get(), entry.name.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    // A result that fills the buffer may be cut short, so the buffer doubles and the read repeats.
    // A 300-byte target first reads 256 bytes, then 300 of 512.
    target.resize(target.size() * 2);
  }
}

}  // namespace

Result<WriteTarget, TargetFailure> hold_write_target(const std::string& path, const PathScope* scope) {
  // A failed step counts as refused when the scope rejects the requested path by name; otherwise
  // it carries errnum.
  auto failed = [&](int errnum) -> TargetFailure {
    if (scope != nullptr && !scope->permits(path)) return {true, 0};
    return {false, errnum};
  };
  auto permitted = [&](const std::string& real_path) {
    return scope == nullptr || scope->permits_canonical(real_path);
  };

  std::string current = path;
  for (int hop = 0; hop <= kMaxHops; ++hop) {
    auto held = hold_object(current);
    if (held) {
      if (!permitted(held->real_path)) return TargetFailure{true, 0};
      WriteTarget target;
      if (::fstat(held->fd.get(), &target.info) != 0) return failed(errno);
      target.existing = std::move(held).value();
      return target;
    }
    if (held.error() != ENOENT) return failed(held.error());

    auto entry = hold_entry(current);
    if (!entry) return failed(entry.error());
    auto status = entry_status(*entry);
    if (!status) {
      if (status.error() != ENOENT) return failed(status.error());
      if (!permitted(entry->real_path())) return TargetFailure{true, 0};
      WriteTarget target;
      target.created = std::move(entry).value();
      return target;
    }
    if (S_ISLNK(status->st_mode)) {
      // A dangling link: the new file goes where it points.
      auto link = read_link_at(*entry);
      if (!link) return failed(errno);
      if (link->empty()) return failed(ENOENT);
      const std::string& folder = entry->folder_path;
      // A relative target is joined to the link's folder. Folder "/a" with link "b" gives "/a/b",
      // and folder "/" gives "/b" with no doubled slash.
      current = link->front() == '/' ? *link : (folder == "/" ? "/" : folder + "/") + *link;
    }
    // Anything else appeared since the first look: look again.
  }
  return failed(ELOOP);
}

}  // namespace quillory
