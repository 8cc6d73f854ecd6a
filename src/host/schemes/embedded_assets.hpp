#pragma once
// The files compiled into the program for the "bridge" scheme, keyed by their path without a
// leading "/". This build embeds none.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillory::schemes {

class EmbeddedAssets {
 public:
  EmbeddedAssets() = default;
  explicit EmbeddedAssets(std::map<std::string, std::string, std::less<>> files) : files_(std::move(files)) {}

  // Any thread.
  std::optional<std::string_view> find(std::string_view key) const {
    const auto it = files_.find(key);
    if (it == files_.end()) return std::nullopt;
    return std::string_view(it->second);
  }
  bool empty() const { return files_.empty(); }

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace quillory::schemes
