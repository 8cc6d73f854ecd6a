#pragma once
// The keys a shortcut text may name, and the X keysym each one is grabbed with.
#include <optional>
#include <string_view>

namespace quillory {

// A key of the shortcut grammar. `name` is its canonical upper-case name ("A", "ESCAPE", "F25");
// `keysym` is the X keysym name it is grabbed with ("a", "Escape"), empty for the keys that
// the grammar accepts but no hot key can use. Both view static text.
struct Key {
  std::string_view name;
  std::string_view keysym;

  bool has_keysym() const { return !keysym.empty(); }
  friend bool operator==(const Key&, const Key&) = default;
};

// The key named by `token`, which must already be upper-cased ("ESC", "NUMPAD5", ","), or
// nothing when the token names no key.
std::optional<Key> find_key(std::string_view upper_token);

}  // namespace quillory
