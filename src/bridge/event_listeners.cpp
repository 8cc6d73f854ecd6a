/*
 * Keeps, for each live window, a map from source filter and event name to the set of listener ids
 * its page registered, all under one mutex. add and remove keep it current, forget drops a
 * destroyed window, and the queries read it to route window events and close requests.
 */
#include "bridge/event_listeners.hpp"

#include <random>

namespace quillory::events {

void ListenerRegistry::add(const WindowHandle& window, const std::optional<std::string>& target,
                           const std::string& event, std::uint64_t id) {
  std::lock_guard lock(listeners_mutex_);
  // Each add prunes records whose window object is gone, so those records do not pile up.
  std::erase_if(listeners_, [](const auto& entry) { return entry.first.expired(); });
  listeners_[window][Key{target, event}].insert(id);
}

void ListenerRegistry::remove(const WindowHandle& window, const std::string& event, std::uint64_t id) {
  std::lock_guard lock(listeners_mutex_);
  auto record = listeners_.find(window);
  if (record == listeners_.end()) return;
  // Example: listener 2^53+1 rounds to 2^53 as a double, so the page's value 9007199254740992
  // still removes it.
  const auto as_page_number = static_cast<double>(id);
  for (auto entry = record->second.begin(); entry != record->second.end();) {
    if (entry->first.event == event) {
      std::erase_if(entry->second, [&](std::uint64_t known) { return static_cast<double>(known) == as_page_number; });
    }
    // Any key whose id set is empty is dropped, whether or not it belongs to this event; the
    // window's record itself stays even when it empties.
    entry = entry->second.empty() ? record->second.erase(entry) : std::next(entry);
  }
}

void ListenerRegistry::forget(const WindowHandle& window) {
  std::lock_guard lock(listeners_mutex_);
  listeners_.erase(window);
}

bool ListenerRegistry::has(const WindowHandle& window, const Key& key) const {
  std::lock_guard lock(listeners_mutex_);
  auto record = listeners_.find(window);
  if (record == listeners_.end()) return false;
  auto entry = record->second.find(key);
  return entry != record->second.end() && !entry->second.empty();
}

bool ListenerRegistry::listens(const WindowHandle& window, const std::string& event,
                               const std::string& source_label) const {
  // The unfiltered key is tried first, and each lookup takes the lock separately.
  return has(window, Key{std::nullopt, event}) || has(window, Key{source_label, event});
}

bool ListenerRegistry::holds_close_request(const WindowHandle& window) const {
  return has(window, Key{window->label(), std::string(kCloseRequested)});
}

std::uint64_t draw_listener_id() {
  thread_local std::mt19937_64 generator = [] {
    std::random_device source;
    std::seed_seq seed{source(), source(), source(), source(), source(), source(), source(), source()};
    return std::mt19937_64(seed);
  }();
  return generator();
}

}  // namespace quillory::events
