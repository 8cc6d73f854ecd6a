#pragma once
// The objects of the running host that modules, window events and URL schemes share. Start-up
// fills every member before the first window opens; each object does its own locking.
#include <memory>

#include "bridge/event_listeners.hpp"
#include "core/exit_processing.hpp"
#include "core/window_registry.hpp"
#include "services/paths/base_directory.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory {

struct SharedState {
  std::shared_ptr<const PathEnvironment> env;
  std::shared_ptr<PathScopes> scopes;
  std::shared_ptr<WindowRegistry> windows = std::make_shared<WindowRegistry>();
  std::shared_ptr<events::ListenerRegistry> listeners = std::make_shared<events::ListenerRegistry>();
  std::shared_ptr<ExitProcessing> exit_processing = std::make_shared<ExitProcessing>();
};

}  // namespace quillory
