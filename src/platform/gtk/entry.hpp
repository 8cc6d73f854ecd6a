#pragma once
// The program on GTK: start-up, the event loop and the exit, as one call from the process entry.
#include <cstdint>
#include <functional>
#include <memory>

#include "base/error.hpp"
#include "core/config.hpp"
#include "platform/api/notifier.hpp"
#include "services/shortcut/hot_key_backend.hpp"

namespace quillory::gtk {

// The desktop services outside the toolkit that the program brings along. Either may be left
// empty: hot keys are then refused and notifications dropped.
struct SystemServices {
  using PressHandler = std::function<void(std::uint16_t hot_key_id)>;
  // UI thread, once the toolkit is up: system-wide hot keys that report each press of a
  // grabbed combination on the UI thread. Fails where there are none to be had.
  std::function<Result<std::unique_ptr<HotKeyBackend>>(PressHandler on_press)> open_hot_keys;
  std::shared_ptr<platform::Notifier> notifier;
};

// Returns the process's exit status: 0 after an orderly end, 101 when start-up failed.
int run_program(std::shared_ptr<const BuiltinConfig> config, SystemServices services = {});

}  // namespace quillory::gtk
