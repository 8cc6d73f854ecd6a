#pragma once
// The file system module's operations on typed values. Every path is resolved against its base
// folder and tested against the file scope before the disk is touched.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "services/paths/base_directory.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory::fs_api {

struct FsContext {
  const PathEnvironment& env;
  std::string_view identifier;
  const PathScope* scope;  // null: no scope installed, nothing is permitted
};

// One element of a folder listing.
struct DiskEntry {
  std::string path;
  std::optional<std::string> name;
  std::optional<std::vector<DiskEntry>> children;  // present only for folders
  friend bool operator==(const DiskEntry&, const DiskEntry&) = default;
};

// Writes entries as a JSON array of {"path","name"[,"children"]} objects.
void append_disk_entries(std::string& out, const std::vector<DiskEntry>& entries);

// How a base directory shows in error contexts.
std::string dir_diagnostic(std::optional<BaseDirectory> dir);

// Resolves `path` against `dir`, then refuses it unless the scope permits the result.
Result<std::string> resolve_and_test(const FsContext& context, std::string_view path,
                                     std::optional<BaseDirectory> dir);

Result<std::vector<std::uint8_t>> read_file(const FsContext& context, std::string_view path,
                                            std::optional<BaseDirectory> dir);
Result<std::string> read_text_file(const FsContext& context, std::string_view path,
                                   std::optional<BaseDirectory> dir);
Result<Unit> write_file(const FsContext& context, std::string_view path, std::span<const std::uint8_t> contents,
                        std::optional<BaseDirectory> dir);
Result<std::vector<DiskEntry>> read_dir(const FsContext& context, std::string_view path,
                                        std::optional<BaseDirectory> dir, bool recursive);
Result<Unit> copy_file(const FsContext& context, std::string_view source, std::string_view destination,
                       std::optional<BaseDirectory> dir);
Result<Unit> create_dir(const FsContext& context, std::string_view path, std::optional<BaseDirectory> dir,
                        bool recursive);
Result<Unit> remove_dir(const FsContext& context, std::string_view path, std::optional<BaseDirectory> dir,
                        bool recursive);
Result<Unit> remove_file(const FsContext& context, std::string_view path, std::optional<BaseDirectory> dir);
Result<Unit> rename_file(const FsContext& context, std::string_view old_path, std::string_view new_path,
                         std::optional<BaseDirectory> dir);

}  // namespace quillory::fs_api
