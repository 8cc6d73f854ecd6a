/*
 * TempTree makes a uniquely named folder with mkdtemp and deletes it, contents included, when
 * destroyed. Its helpers join relative paths onto the root and create any missing parent folders.
 * test_environment builds a PathEnvironment whose variable lookup reads only the given map and
 * whose program path is fixed.
 */
#pragma once
// A folder tree under /tmp for one test, removed afterwards, and a path environment whose
// variables the test chooses.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "services/paths/base_directory.hpp"

namespace quillory::testing {

class TempTree {
 public:
  TempTree() {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of a
    // std::string.
    std::string name = (std::filesystem::temp_directory_path() / "quillory-test-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // canonical resolves any symlinks in the temp directory, so root_ is the real absolute path.
    root_ = std::filesystem::canonical(name).string();
  }
  ~TempTree() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(root_, ignored);
  }
  // Copying is disabled because two copies would both delete the same tree.
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

  std::string write(std::string_view relative, std::string_view content) const {
    const std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete on return.
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }
  std::string mkdir(std::string_view relative) const {
    const std::string full = path(relative);
    std::filesystem::create_directories(full);
    return full;
  }
  std::string link(std::string_view target, std::string_view relative) const {
    const std::string full = path(relative);
    // The target is stored exactly as given and need not exist.
    std::filesystem::create_symlink(std::string(target), full);
    return full;
  }
  static std::string read(const std::string& full) {
    std::ifstream in(full, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string root_;
};

// A name that is not in the map reads as unset (nullopt). The program path always succeeds.
inline std::shared_ptr<PathEnvironment> test_environment(std::map<std::string, std::string> variables,
                                                         std::string program = "/opt/quillory/bin/quillory") {
  return std::make_shared<PathEnvironment>(
      [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        auto it = variables.find(std::string(name));
        if (it == variables.end()) return std::nullopt;
        return it->second;
      },
      [program = std::move(program)]() -> Result<std::string> { return program; });
}

}  // namespace quillory::testing
