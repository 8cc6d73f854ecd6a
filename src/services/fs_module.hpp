#pragma once
// Module "Fs": reads, writes, lists, copies, moves and deletes files within the file scope.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/module.hpp"
#include "host/shared_state.hpp"
#include "services/base_directory.hpp"

namespace quillory::fs_api {

struct FileOptions {
  std::optional<BaseDirectory> dir;
};
struct DirOptions {
  std::optional<BaseDirectory> dir;
  bool recursive = false;
};

struct ReadFile {
  std::string path;
  FileOptions options;
};
struct ReadTextFile {
  std::string path;
  FileOptions options;
};
struct WriteFile {
  std::string path;
  std::vector<std::uint8_t> contents;
  FileOptions options;
};
struct ReadDir {
  std::string path;
  DirOptions options;
};
struct CopyFile {
  std::string source;
  std::string destination;
  FileOptions options;
};
struct CreateDir {
  std::string path;
  DirOptions options;
};
struct RemoveDir {
  std::string path;
  DirOptions options;
};
struct RemoveFile {
  std::string path;
  FileOptions options;
};
struct RenameFile {
  std::string old_path;
  std::string new_path;
  FileOptions options;
};
using Op = std::variant<ReadFile, ReadTextFile, WriteFile, ReadDir, CopyFile, CreateDir, RemoveDir, RemoveFile,
                        RenameFile>;

inline constexpr std::string_view kTraversalRefusal =
    "cannot traverse directory, rewrite the path without the use of `../`";

// Reads a `message`; a path field with a ".." component is refused here, before anything runs.
Op read_op(const json::Value& message);

// The module; the file scope and the environment record are looked up in `state` on every
// call. Without a file scope every path is refused.
ModuleEntry module(std::shared_ptr<SharedState> state);

}  // namespace quillory::fs_api
