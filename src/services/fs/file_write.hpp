#pragma once
// Whole-file reads and replacing writes on the local disk.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace quillory {

// Reads a whole file; the error is the system's description.
Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path);

struct WriteFailure {
  Error error;
  bool while_writing;  // false: the file could not be created or put in place
};

// Replaces the contents of `path` with `contents`, creating the file when it does not exist
// (its folder must). The bytes go to a new file beside the target, which is renamed over it
// only once they are all on disk, so a failure at any point leaves the old contents whole.
// An existing file keeps its permission bits; a symbolic link is written through to its target.
Result<Unit, WriteFailure> replace_file(const std::string& path, std::span<const std::uint8_t> contents);

}  // namespace quillory
