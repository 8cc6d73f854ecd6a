#pragma once
// The children the shell module has started. Two lists under one lock: the children the page
// can still reach by pid (stdinWrite, killChild), and every child not yet reaped, which
// `kill_all` ends when the program exits or restarts. The lock is held for a lookup or one
// walk, never while a child is written to, signalled or waited for.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "services/shell/child_process.hpp"

namespace quillory::shell {

class ChildRegistry {
 public:
  // Any thread. Adds a started child. A child reachable under the same pid is replaced, and
  // its input closed. False once `kill_all` has run: the caller must end the child.
  bool add(const std::shared_ptr<ChildProcess>& child);
  // Any thread. The child reachable under `pid`, or null.
  std::shared_ptr<ChildProcess> find(std::uint32_t pid) const;
  // Any thread. Removes the child reachable under `pid` and returns it, or null.
  std::shared_ptr<ChildProcess> take(std::uint32_t pid);
  // Any thread. Removes `child` from both lists wherever it is still the entry of its pid.
  void release(const ChildProcess& child);

  // Any thread. Ends every child not yet reaped, one after the other, and refuses children
  // added from now on, so none outlives the program. Never waits for a child.
  void kill_all();
  // Any thread. Accepts children again (a restart that failed to start the new instance).
  void reopen();

 private:
  using Children = std::unordered_map<std::uint32_t, std::shared_ptr<ChildProcess>>;

  mutable std::mutex children_mutex_;  // guards the two lists and `closed_`
  Children reachable_;
  Children started_;
  bool closed_ = false;
};

}  // namespace quillory::shell
