#include "host/module_table.hpp"

#include "services/app/app_module.hpp"
#include "services/clipboard/clipboard_module.hpp"
#include "services/dialog/dialog_module.hpp"
#include "services/event/event_module.hpp"
#include "services/fs/fs_module.hpp"
#include "services/notification/notification_module.hpp"
#include "services/path/path_module.hpp"
#include "services/shortcut/global_shortcut_module.hpp"
#include "services/window/window_module.hpp"

namespace quillory {
namespace {

// The module of each place of the table; a module that is not built yet answers every
// operation name as unknown.
constexpr std::array<std::string_view, kModuleCount> kTableNames = {
    app::kName, "Process", fs_api::kName, "Os",     path_api::kName, window::kName, "Shell",
    event::kName, dialog::kName, notification::kName, "Http", global_shortcut::kName, clipboard::kName};
static_assert(kTableNames == kModuleNames);

}  // namespace

ModuleTable make_module_table(const ModuleDeps& deps) {
  SharedState& state = deps.state;
  return {
      app::module(),
      module_without_operations(kTableNames[1]),
      fs_api::module({*state.env, state.scopes->files}),
      module_without_operations(kTableNames[3]),
      path_api::module({*state.env}),
      window::module({deps.loop, *state.windows, deps.window_factory}),
      module_without_operations(kTableNames[6]),
      event::module({deps.loop, *state.windows, *state.listeners}),
      dialog::module({deps.loop, deps.desktop.dialogs, *state.scopes}),
      notification::module({deps.desktop.notifier}),
      module_without_operations(kTableNames[10]),
      global_shortcut::module({deps.loop, deps.desktop.shortcuts}),
      clipboard::module({deps.loop, deps.desktop.clipboard}),
  };
}

}  // namespace quillory
