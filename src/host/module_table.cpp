/*
 * Builds the bridge's module table from the host's dependencies, one module per place, in the
 * order fixed by kModuleNames. A compile-time check ties the name list here to that order, so
 * adding or moving a module means editing both the list and the returned entries. Each module
 * receives only the references it uses, taken from the shared state, the event loop, the window
 * factory or the desktop facilities.
 */
#include "host/module_table.hpp"

#include "services/app/app_module.hpp"
#include "services/clipboard/clipboard_module.hpp"
#include "services/dialog/dialog_module.hpp"
#include "services/event/event_module.hpp"
#include "services/fs/fs_module.hpp"
#include "services/http/http_module.hpp"
#include "services/notification/notification_module.hpp"
#include "services/os/os_module.hpp"
#include "services/path/path_module.hpp"
#include "services/process/process_module.hpp"
#include "services/shell/shell_module.hpp"
#include "services/shortcut/global_shortcut_module.hpp"
#include "services/window/window_module.hpp"

namespace quillory {
namespace {

// The module of each place of the table; a module that is not built yet answers every
// operation name as unknown.
constexpr std::array<std::string_view, kModuleCount> kTableNames = {
    app::kName,   process::kName,      fs_api::kName, os::kName,              path_api::kName,
    window::kName, shell::kName,       event::kName,  dialog::kName,          notification::kName,
    http::kName,  global_shortcut::kName, clipboard::kName};
// Fails the build when this order drifts from kModuleNames, which the entries returned below must
// follow place by place.
static_assert(kTableNames == kModuleNames);

}  // namespace

ModuleTable make_module_table(const ModuleDeps& deps) {
  // Most entries dereference pointers held in the shared state, so those must be set before the
  // table is made; `children` goes to the shell module as the pointer itself.
  SharedState& state = deps.state;
  return {
      app::module(),
      process::module({*state.children, state.exit_program}),
      fs_api::module({*state.env, state.scopes->files}),
      os::module({*state.env}),
      path_api::module({*state.env}),
      window::module({deps.loop, *state.windows, deps.window_factory}),
      shell::module({deps.loop, *state.command_scope, *state.sidecars, *state.env, state.children}),
      event::module({deps.loop, *state.windows, *state.listeners}),
      dialog::module({deps.loop, deps.desktop.dialogs, *state.scopes}),
      notification::module({deps.desktop.notifier}),
      http::module({*state.http_clients, *state.url_scope, state.scopes->files, *state.http_transport}),
      global_shortcut::module({deps.loop, deps.desktop.shortcuts}),
      clipboard::module({deps.loop, deps.desktop.clipboard}),
  };
}

}  // namespace quillory
