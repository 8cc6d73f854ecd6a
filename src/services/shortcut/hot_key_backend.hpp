#pragma once
// What the shortcut registry needs of the system: system-wide grabs of key combinations.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "services/shortcut/accelerator.hpp"

namespace quillory {

// The texts the page gets when a shortcut cannot be registered.
inline constexpr std::string_view kNoKeysymText =
    "Unable to register accelerator (unknown VKCode for this char).";
inline constexpr std::string_view kHotKeyRefusedText =
    "Unable to register accelerator with `RegisterHotKey`.";

// One system-wide key combination: `keysym` is an X keysym name ("k", "F1", "Escape").
struct HotKey {
  std::uint16_t id = 0;
  Modifiers modifiers;
  std::string keysym;

  friend bool operator==(const HotKey&, const HotKey&) = default;
};

inline Error hot_key_refused() { return Error::other(std::string(kHotKeyRefusedText)); }

class HotKeyBackend {
 public:
  virtual ~HotKeyBackend() = default;

  // UI thread. Grabs the combination for this program, whatever the state of Caps Lock and
  // Num Lock. Fails with `hot_key_refused()` when the combination is taken, by this program or
  // another, or names no key of the keyboard; a failed grab leaves nothing grabbed.
  virtual Result<Unit> grab(const HotKey& hot_key) = 0;
  // UI thread. Releases a combination grabbed before; releasing one that is not grabbed does
  // nothing.
  virtual void ungrab(const HotKey& hot_key) = 0;
};

// The backend where system-wide shortcuts are not to be had (no X display): every grab fails.
class NoHotKeys final : public HotKeyBackend {
 public:
  Result<Unit> grab(const HotKey&) override { return hot_key_refused(); }
  void ungrab(const HotKey&) override {}
};

}  // namespace quillory
