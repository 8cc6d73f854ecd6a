#pragma once
// The live windows by label. One lock, held for one lookup, change or walk.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/window.hpp"

namespace quillory {

class WindowRegistry {
 public:
  // Any thread. False when the label is taken.
  bool insert(const WindowHandle& window);
  // Any thread. Returns the removed window.
  WindowHandle erase(const std::string& label);
  // Any thread. Null when no live window has the label.
  WindowHandle find(const std::string& label) const;
  // Any thread. Labels in label order.
  std::vector<std::string> labels() const;
  // Any thread. A snapshot of the live windows.
  std::vector<WindowHandle> windows() const;
  // Any thread. Calls `visit` for each window while holding the lock; `visit` must not call
  // back into the registry.
  void for_each(const std::function<void(const WindowHandle&)>& visit) const;
  std::size_t size() const;

 private:
  mutable std::mutex windows_mutex_;
  std::map<std::string, WindowHandle> windows_;
};

}  // namespace quillory
