/*
 * Builds the table of host modules, one entry per name in `kModuleNames` and in that order,
 * passing each built module the parts of the shared dependencies it takes. A name without a branch
 * here still gets an entry, whose message reader accepts no operation.
 */
#include "services/module_table.hpp"

#include "services/app_module.hpp"
#include "services/event_module.hpp"
#include "services/fs_module.hpp"
#include "services/path_module.hpp"
#include "services/window_module.hpp"

namespace quillory {
namespace {

// A module whose operations are not built yet: every operation name is unknown to it.
ModuleEntry without_operations(std::string_view name) {
  return {name, [](const json::Value& message) -> Result<Operation, json::ReadError> {
            return json::read_or_error([&]() -> Operation {
              // The list of accepted tag values is empty, so no "cmd" value is among them;
              // `read_or_error` turns what the read reports into the `ReadError` result.
              json::read_tag(message, "cmd", {}, "internally tagged enum");
              return {};
            });
          }};
}

}  // namespace

std::vector<ModuleEntry> make_module_table(const ModuleDeps& deps) {
  (void)deps;
  std::vector<ModuleEntry> table;
  for (auto name : kModuleNames) {
    if (name == "App") {
      table.push_back(app::module());
    } else if (name == "Window") {
      table.push_back(window::module({deps.loop, deps.windows, deps.state}));
    } else if (name == "Event") {
      // Takes the listener registry out of the shared state, so `deps.state` must be set for this
      // branch.
      table.push_back(event::module({deps.loop, deps.windows, events::listener_registry(*deps.state)}));
    } else if (name == "Fs") {
      table.push_back(fs_api::module(deps.state));
    } else if (name == "Path") {
      table.push_back(path_api::module(deps.state));
    } else {
      // Names without a branch keep their place in the table.
      table.push_back(without_operations(name));
    }
  }
  return table;
}

}  // namespace quillory
