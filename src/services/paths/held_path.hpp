#pragma once
// Paths held open while they are checked and used.
//
// A scope check that names a path and an operation that names it again can meet two different
// files: a link along the path may be swapped in between. Holding the object with O_PATH,
// testing where the kernel says it really is, and then working through the descriptor (or
// through *at calls relative to a held folder) makes the check and the use meet one object.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/unique_fd.hpp"

namespace quillory {

// Where the object behind `fd` is now, as the kernel names it through /proc/self/fd. nullopt
// with errno set when there is no such path: /proc is missing, the object has been deleted, or
// it lives outside the file tree (a pipe, a socket).
std::optional<std::string> descriptor_path(int fd);

// The name under which /proc shows `fd`; opening or linking it reaches the object `fd` holds
// without resolving any other name.
std::string descriptor_link(int fd);

// Opens the object a held (O_PATH) descriptor refers to, with `flags`. The permission checks are
// those of an ordinary open. An invalid descriptor with errno set on failure.
UniqueFd reopen_held(int fd, int flags);

// An object held with O_PATH, and where it really is.
struct HeldObject {
  UniqueFd fd;
  std::string real_path;
};

// Holds what `path` names with every link along it followed, a last one included. `flags` may
// add O_DIRECTORY. The error is an errno value.
Result<HeldObject, int> hold_object(const std::string& path, int flags = 0);

// A held folder and one name in it: the entry that an operation creates, replaces or removes
// without following the entry itself when it is a link.
struct HeldEntry {
  UniqueFd folder;
  std::string folder_path;  // where the folder really is
  std::string name;         // the last component as the kernel is to see it: a trailing "/" kept
  // The entry's path in the form the scope compares: the folder's real path and the name, "."
  // and ".." worked out.
  std::string real_path() const;
};

// Holds the folder that contains the last component of `path` (links along the folders
// followed) and keeps that component as the entry's name. The error is an errno value.
Result<HeldEntry, int> hold_entry(std::string_view path);

// The status of the entry itself: a link is not followed. The error is an errno value.
Result<struct stat, int> entry_status(const HeldEntry& entry);

}  // namespace quillory
