#pragma once
// The host's record of the listeners that pages registered through the event module. It
// decides which windows receive window events and whether a close request is held back; the
// event module's "emit" does not consult it.
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "core/window.hpp"

namespace quillory::events {

inline constexpr std::string_view kCloseRequested = "bridge://close-requested";

class ListenerRegistry {
 public:
  // Any thread. Records listener `id` of `window`'s page for `event`, from the source window
  // `target` (none: from any source).
  void add(const WindowHandle& window, const std::optional<std::string>& target, const std::string& event,
           std::uint64_t id);
  // Any thread. Removes `id` from every entry of `event` in `window`'s record. Ids are compared
  // as the page's numbers compare them: a page sends back an id above 2^53 rounded to the
  // nearest double, and that value must still name the listener it was given.
  void remove(const WindowHandle& window, const std::string& event, std::uint64_t id);
  // Any thread. Drops everything recorded for `window`; called once the window is destroyed.
  void forget(const WindowHandle& window);

  // Any thread. True when `window`'s page listens for `event` without a source filter or with
  // `source_label` as its filter.
  bool listens(const WindowHandle& window, const std::string& event, const std::string& source_label) const;
  // Any thread. True when `window`'s page listens for close requests with its own label as
  // filter; such a page closes the window itself.
  bool holds_close_request(const WindowHandle& window) const;

 private:
  struct Key {
    std::optional<std::string> target;
    std::string event;
    auto operator<=>(const Key&) const = default;
  };
  using Listeners = std::map<Key, std::set<std::uint64_t>>;

  bool has(const WindowHandle& window, const Key& key) const;

  // Keyed by window object, not label: a new window that reuses a closed window's label starts
  // with no listeners.
  mutable std::mutex listeners_mutex_;
  std::map<std::weak_ptr<Window>, Listeners, std::owner_less<>> listeners_;
};

// Any thread. A uniformly random 64-bit listener id from this thread's generator.
std::uint64_t draw_listener_id();

}  // namespace quillory::events
