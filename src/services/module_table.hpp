#pragma once
#include <memory>
#include <vector>

#include "bridge/module.hpp"
#include "host/shared_state.hpp"
#include "host/window_registry.hpp"
#include "platform/event_loop.hpp"

namespace quillory {

// What the modules may need of the host; each module takes what it uses when it is made.
struct ModuleDeps {
  platform::EventLoop& loop;
  std::shared_ptr<const BuiltinConfig> config;
  std::shared_ptr<SharedState> state;
  std::shared_ptr<WindowRegistry> windows;
};

// Every module of the bridge, in table order.
std::vector<ModuleEntry> make_module_table(const ModuleDeps& deps);

}  // namespace quillory
