/*
 * Keeps the live windows in a map keyed by label, and every method holds the one mutex for the
 * whole of its lookup, change or walk. `labels` and `windows` copy out under the lock, so callers
 * can iterate the result without holding it, while `for_each` runs its callback inside the lock.
 */
#include "core/window_registry.hpp"

namespace quillory {

bool WindowRegistry::insert(const WindowHandle& window) {
  std::lock_guard lock(windows_mutex_);
  // emplace leaves an existing entry untouched, so a window whose label is taken is not stored and
  // `.second` is false.
  return windows_.emplace(window->label(), window).second;
}

WindowHandle WindowRegistry::erase(const std::string& label) {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return nullptr;
  // The handle is moved out before the node is erased, so the caller receives the registry's own
  // reference.
  WindowHandle removed = std::move(it->second);
  windows_.erase(it);
  return removed;
}

WindowHandle WindowRegistry::find(const std::string& label) const {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<std::string> WindowRegistry::labels() const {
  std::lock_guard lock(windows_mutex_);
  std::vector<std::string> out;
  // std::map iterates in key order, which gives the labels sorted.
  for (const auto& [label, window] : windows_) out.push_back(label);
  return out;
}

std::vector<WindowHandle> WindowRegistry::windows() const {
  std::lock_guard lock(windows_mutex_);
  std::vector<WindowHandle> out;
  for (const auto& [label, window] : windows_) out.push_back(window);
  return out;
}

void WindowRegistry::for_each(const std::function<void(const WindowHandle&)>& visit) const {
  std::lock_guard lock(windows_mutex_);
  for (const auto& [label, window] : windows_) visit(window);
}

std::size_t WindowRegistry::size() const {
  std::lock_guard lock(windows_mutex_);
  return windows_.size();
}

}  // namespace quillory
