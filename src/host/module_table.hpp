#pragma once
#include "bridge/module.hpp"
#include "bridge/window_factory.hpp"
#include "host/desktop_services.hpp"
#include "host/shared_state.hpp"
#include "platform/api/event_loop.hpp"

namespace quillory {

// What the host hands to the modules; each module takes the references it uses.
struct ModuleDeps {
  platform::EventLoop& loop;
  SharedState& state;
  WindowFactory& window_factory;
  DesktopServices desktop;
};

// Every module of the bridge, in the order of kModuleNames. The objects in `deps` must outlive
// the table.
ModuleTable make_module_table(const ModuleDeps& deps);

}  // namespace quillory
