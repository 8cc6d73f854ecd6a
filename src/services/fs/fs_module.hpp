/*
 * Declares the Fs module's commands, one struct per operation gathered in the variant Op, together
 * with the options each one carries. read_op is the half that turns a message into an Op, refusing
 * traversal. module is the half that runs it with the dependencies in FsDeps.
 */
#pragma once
// Module "Fs": reads, writes, lists, copies, moves and deletes files within the file scope.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/module.hpp"
#include "services/paths/base_directory.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory::fs_api {

struct FileOptions {
  std::optional<BaseDirectory> dir;
};
struct DirOptions {
  std::optional<BaseDirectory> dir;
  // Stays false unless the message sets "recursive".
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

// The message a read fails with when any of its path fields has a ".." component.
inline constexpr std::string_view kTraversalRefusal =
    "cannot traverse directory, rewrite the path without the use of `../`";

// Reads a `message`; a path field with a ".." component is refused here, before anything runs.
Op read_op(const json::Value& message);

inline constexpr std::string_view kName = "Fs";

// Both members are references, so the objects they name must outlive every module built from these
// deps.
struct FsDeps {
  const PathEnvironment& env;
  const PathScope& files;
};

ModuleEntry module(FsDeps deps);

}  // namespace quillory::fs_api
