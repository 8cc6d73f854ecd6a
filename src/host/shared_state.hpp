#pragma once
// The objects of the running host that modules, window events and URL schemes share. Start-up
// fills every member before the first window opens; each object does its own locking.
#include <memory>

#include "bridge/event_listeners.hpp"
#include "core/exit_processing.hpp"
#include "core/window_registry.hpp"
#include "services/paths/base_directory.hpp"
#include "services/paths/path_scope.hpp"
#include "services/http/client_registry.hpp"
#include "services/http/curl_transport.hpp"
#include "services/http/url_scope.hpp"
#include "services/process/process_control.hpp"
#include "services/shell/child_registry.hpp"
#include "services/shell/command_scope.hpp"
#include "services/shell/sidecar.hpp"

namespace quillory {

struct SharedState {
  std::shared_ptr<const PathEnvironment> env;
  std::shared_ptr<PathScopes> scopes;
  std::shared_ptr<WindowRegistry> windows = std::make_shared<WindowRegistry>();
  std::shared_ptr<events::ListenerRegistry> listeners = std::make_shared<events::ListenerRegistry>();
  std::shared_ptr<ExitProcessing> exit_processing = std::make_shared<ExitProcessing>();

  // Host-side HTTP: the URL scope built from the configuration, the pages' clients, and the
  // transport (the system's trust store).
  std::shared_ptr<const http::UrlScope> url_scope = std::make_shared<const http::UrlScope>();
  std::shared_ptr<http::ClientRegistry> http_clients = std::make_shared<http::ClientRegistry>();
  std::shared_ptr<const http::CurlTransport> http_transport = std::make_shared<const http::CurlTransport>();
  // Child processes: what may run, and every child still running.
  std::shared_ptr<const shell::CommandScope> command_scope = std::make_shared<const shell::CommandScope>();
  std::shared_ptr<const shell::SidecarList> sidecars = std::make_shared<const shell::SidecarList>();
  std::shared_ptr<shell::ChildRegistry> children = std::make_shared<shell::ChildRegistry>();
  // Any thread. Ends the process with a code, after the exit processing; set by start-up.
  process::ExitHook exit_program;
};

}  // namespace quillory
