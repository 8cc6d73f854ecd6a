#pragma once
// Whole-file reads and replacing writes on the local disk.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory {

// Reads a whole file; the error is the system's description.
Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path);
// Reads everything left in an open file.
Result<std::vector<std::uint8_t>> read_whole_fd(int fd);

struct WriteFailure {
  enum class Stage {
    refused,  // the scope does not permit the file the path leads to
    opening,  // the file could not be created, opened or put in place
    writing,  // the bytes could not be written
  };
  Error error;
  Stage stage = Stage::opening;
};

// How the replacing write makes its temporary file. File systems that know O_TMPFILE get a file
// without a name until it is complete; the named form is what the others get, and tests pick it
// to see it work where O_TMPFILE would be used.
enum class TemporaryFile { unnamed_when_possible, named };

// Replaces the contents of `path` with `contents`, creating the file when it does not exist (its
// folder must). A link is written through to its target.
//
// An ordinary file is replaced whole: the bytes go to a temporary file in the same folder, which
// takes the file's owner, group, mode and extended attributes (ACLs among them) and is renamed
// over it only once the bytes are on disk, so a failure leaves the old contents whole. Where a
// rename would change more than the contents, the file is written in place, as a plain write
// would: a file that is not a regular file (a pipe, a device), that has other hard links, that
// is set-user-ID, set-group-ID or carries file capabilities, whose folder takes no new entry, or
// whose owner or attributes this user cannot give to a new file. A file this user cannot open
// for writing is refused with the error a plain write would give.
//
// With a `scope`, the file written is the one the scope was asked about: every step is held open
// and tested where it really is. Without one nothing is refused (the program's own files).
Result<Unit, WriteFailure> replace_file(const std::string& path, std::span<const std::uint8_t> contents,
                                        const PathScope* scope = nullptr,
                                        TemporaryFile temporary = TemporaryFile::unnamed_when_possible);

// The name a named temporary file for the entry `name` takes in its folder. It is the same for
// every write of that entry, so that a write finds and removes one left behind by a crash.
std::string temporary_name(std::string_view name);

}  // namespace quillory
