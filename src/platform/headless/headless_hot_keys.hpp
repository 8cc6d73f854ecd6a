#pragma once
// System-wide hot keys without a display: holds combinations the way the system does, one
// holder per combination, and lets a test press them.
#include <algorithm>
#include <vector>

#include "services/shortcut/hot_key_backend.hpp"

namespace quillory::platform {

class HeadlessHotKeys final : public HotKeyBackend {
 public:
  Result<Unit> grab(const HotKey& hot_key) override {
    const bool taken = std::any_of(held.begin(), held.end(), [&](const HotKey& h) {
      return h.keysym == hot_key.keysym && h.modifiers == hot_key.modifiers;
    });
    if (taken) return hot_key_refused();
    held.push_back(hot_key);
    return Unit{};
  }
  void ungrab(const HotKey& hot_key) override { std::erase(held, hot_key); }

  std::vector<HotKey> held;
};

}  // namespace quillory::platform
