/*
 * Keeps three tables in step: texts_ maps each exact registered text to its HotKey, handlers_ maps
 * identifiers to handlers, and system_list_ holds the grabbed combinations in order. Registration
 * changes them only after the backend's grab succeeds; presses arrive by identifier and are looked
 * up in handlers_.
 */
#include "services/shortcut/shortcut_registry.hpp"

#include <algorithm>

namespace quillory {

Result<Unit> ShortcutRegistry::register_shortcut(const std::string& text, ShortcutHandler handler) {
  auto accelerator = parse_accelerator(text);
  if (!accelerator) return std::move(accelerator).error();
  // A modifiers-only text, or a key with no keysym such as F25, fails with the same text before
  // any grab.
  if (!accelerator->key || !accelerator->key->has_keysym()) {
    return Error::other(std::string(kNoKeysymText));
  }
  const HotKey hot_key{shortcut_id(text), accelerator->modifiers,
                       std::string(accelerator->key->keysym)};
  // Grabbing first means a refused grab leaves all three tables as they were.
  if (auto grabbed = backend_.grab(hot_key); !grabbed) return std::move(grabbed).error();
  system_list_.push_back(hot_key);
  handlers_.insert_or_assign(hot_key.id, Handler{text, std::move(handler)});
  texts_.insert_or_assign(text, hot_key);
  return Unit{};
}

Result<Unit> ShortcutRegistry::register_all(std::span<const std::string> texts,
                                            const ShortcutHandler& handler) {
  for (const auto& text : texts) {
    // Texts registered before a failing one stay registered.
    if (auto registered = register_shortcut(text, handler); !registered) return registered;
  }
  return Unit{};
}

void ShortcutRegistry::unregister(std::string_view text) {
  const auto found = texts_.find(text);
  if (found == texts_.end()) return;
  const HotKey hot_key = found->second;
  texts_.erase(found);
  // The HotKey is matched whole (identifier, modifiers and keysym), so only the entry held for
  // this text is ungrabbed.
  if (auto held = std::find(system_list_.begin(), system_list_.end(), hot_key);
      held != system_list_.end()) {
    system_list_.erase(held);
    backend_.ungrab(hot_key);
  }
  handlers_.erase(hot_key.id);
}

void ShortcutRegistry::unregister_all() {
  for (const auto& hot_key : system_list_) backend_.ungrab(hot_key);
  system_list_.clear();
  handlers_.clear();
  texts_.clear();
}

Result<bool> ShortcutRegistry::is_registered(std::string_view text) const {
  auto accelerator = parse_accelerator(text);
  if (!accelerator) return std::move(accelerator).error();
  // A modifiers-only text parses but is never held, so it answers false rather than an error; the
  // lookup recomputes the identifier, so "ctrl+k" finds a combination registered as "Ctrl+K".
  if (!accelerator->key) return false;
  const HotKey wanted{shortcut_id(text), accelerator->modifiers,
                      std::string(accelerator->key->keysym)};
  return std::find(system_list_.begin(), system_list_.end(), wanted) != system_list_.end();
}

void ShortcutRegistry::press(std::uint16_t id) const {
  const auto found = handlers_.find(id);
  if (found == handlers_.end() || !found->second.call) return;
  // The handler may unregister shortcuts, this one included; it works on copies.
  const Handler handler = found->second;
  handler.call(handler.text);
}

}  // namespace quillory
