/*
 * Keeps the shell module's children in two pid-keyed maps under one mutex: one the page reaches
 * through find and take, one that kill_all walks. A closed flag set by kill_all and cleared by
 * reopen makes add refuse new children. Entries leave the maps through take, or through release,
 * which the I/O thread calls once its child is reaped.
 */
#include "services/shell/child_registry.hpp"

#include <utility>
#include <vector>

namespace quillory::shell {

bool ChildRegistry::add(const std::shared_ptr<ChildProcess>& child) {
  std::shared_ptr<ChildProcess> replaced;
  {
    std::lock_guard lock(children_mutex_);
    if (closed_) return false;
    // operator[] makes an empty slot for a new pid, so exchange returns null unless a child was
    // already reachable there.
    auto& slot = reachable_[child->pid()];
    replaced = std::exchange(slot, child);
    started_[child->pid()] = child;
  }
  // A pid is reused only after its earlier child was reaped, so the replaced child has ended.
  if (replaced) replaced->close_input();
  return true;
}

std::shared_ptr<ChildProcess> ChildRegistry::find(std::uint32_t pid) const {
  std::lock_guard lock(children_mutex_);
  auto it = reachable_.find(pid);
  return it == reachable_.end() ? nullptr : it->second;
}

std::shared_ptr<ChildProcess> ChildRegistry::take(std::uint32_t pid) {
  std::lock_guard lock(children_mutex_);
  auto it = reachable_.find(pid);
  if (it == reachable_.end()) return nullptr;
  auto child = std::move(it->second);
  reachable_.erase(it);
  return child;
}

void ChildRegistry::release(const ChildProcess& child) {
  // Moved out so that a last reference is dropped after the lock.
  std::shared_ptr<ChildProcess> reachable;
  std::shared_ptr<ChildProcess> started;
  std::lock_guard lock(children_mutex_);
  auto remove = [&](Children& list, std::shared_ptr<ChildProcess>& out) {
    auto it = list.find(child.pid());
    // The identity check keeps an older child's release from removing a newer child that reused
    // the pid.
    if (it != list.end() && it->second.get() == &child) {
      out = std::move(it->second);
      list.erase(it);
    }
  };
  remove(reachable_, reachable);
  remove(started_, started);
}

void ChildRegistry::kill_all() {
  std::vector<std::shared_ptr<ChildProcess>> running;
  {
    std::lock_guard lock(children_mutex_);
    closed_ = true;
    running.reserve(started_.size());
    for (const auto& [pid, child] : started_) running.push_back(child);
  }
  for (const auto& child : running) child->terminate();
}

void ChildRegistry::reopen() {
  std::lock_guard lock(children_mutex_);
  closed_ = false;
}

}  // namespace quillory::shell
