#pragma once
// The process's registered shortcuts: which texts are registered, which handler a press of each
// identifier calls, and which combinations the backend holds.
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "services/shortcut/accelerator.hpp"
#include "services/shortcut/hot_key_backend.hpp"

namespace quillory {

// Called with the shortcut text exactly as it was registered.
using ShortcutHandler = std::function<void(const std::string& registered_text)>;

// Every method runs on the UI thread, where the backend lives and the presses arrive; callers
// on other threads post to it. A failure leaves the registry as it was.
class ShortcutRegistry {
 public:
  explicit ShortcutRegistry(HotKeyBackend& backend) : backend_(backend) {}

  // Parses `text`, grabs its combination and stores `handler` under its identifier, replacing
  // the handler stored there before.
  Result<Unit> register_shortcut(const std::string& text, ShortcutHandler handler);
  // Registers the texts in order, each with `handler`; stops at the first failure, keeping the
  // ones registered before it.
  Result<Unit> register_all(std::span<const std::string> texts, const ShortcutHandler& handler);
  // Looks `text` up by exact text (case and blanks significant); unknown texts are ignored.
  void unregister(std::string_view text);
  void unregister_all();
  // Whether the combination of `text` is held under its identifier; fails when it does not
  // parse.
  Result<bool> is_registered(std::string_view text) const;

  // A press of the combination `id` was registered with: calls its handler, if any.
  void press(std::uint16_t id) const;

  // The combinations held, in registration order.
  const std::vector<HotKey>& system_list() const { return system_list_; }

 private:
  struct Handler {
    std::string text;
    ShortcutHandler call;
  };

  HotKeyBackend& backend_;
  // The text table: each registered text and the combination it holds.
  std::map<std::string, HotKey, std::less<>> texts_;
  // The handler table, by identifier.
  std::map<std::uint16_t, Handler> handlers_;
  // The combinations the backend holds, in registration order.
  std::vector<HotKey> system_list_;
};

}  // namespace quillory
