#include "host/startup.hpp"

#include "bridge/event_emit.hpp"
#include "bridge/event_listeners.hpp"
#include "host/task_pool.hpp"
#include "host/window_preparation.hpp"
#include "services/module_table.hpp"
#include "services/path_scope.hpp"

namespace quillory {

std::string startup_failure_report(const Error& error) {
  return "error while running bridge application: " + error.value();
}

Host::Host(std::shared_ptr<const BuiltinConfig> config, HostPlatform platform)
    : config_(std::move(config)), platform_(std::move(platform)) {}

Host::~Host() = default;

Result<std::unique_ptr<Host>> Host::build(std::shared_ptr<const BuiltinConfig> config, HostPlatform platform) {
  std::unique_ptr<Host> host(new Host(std::move(config), std::move(platform)));
  auto& loop = host->platform_.loop;

  // The window manager: the registry, the request handling behind it, and the window steps.
  host->dispatcher_ = std::make_unique<Dispatcher>(
      loop, TaskPool::shared(), host->config_,
      make_module_table(ModuleDeps{loop, host->config_, host->state_, host->windows_}));
  Dispatcher* dispatcher = host->dispatcher_.get();
  host->lifecycle_ = std::make_shared<WindowLifecycle>(
      loop, host->config_, host->windows_, host->platform_.windows,
      [dispatcher](const WindowHandle& window, std::string_view origin, std::string_view text) {
        dispatcher->on_web_message(window, origin, text);
      },
      host->platform_.end_loop);
  host->state_->put(host->exit_processing_);
  // The window module opens the page's windows through the same steps as start-up.
  set_window_factory(*host->state_, host->lifecycle_);
  // Window events reach the lifecycle here to hold close requests back and to hear of
  // destroyed windows.
  host->state_->put(host->lifecycle_);
  host->state_->put(host->windows_);
  // A close request is held back by a page that listens for it on its own window; a destroyed
  // window is announced to the pages that listen, and its page's listeners go with it.
  auto listeners = events::listener_registry(*host->state_);
  host->lifecycle_->set_close_filter([&loop, windows = host->windows_, listeners](const WindowHandle& window) {
    return events::handle_close_request(loop, *windows, *listeners, window);
  });
  host->lifecycle_->add_destroyed_listener([&loop, windows = host->windows_, listeners](const WindowHandle& window) {
    events::emit_window_event(loop, *windows, *listeners, window, events::kDestroyed, "null");
    listeners->forget(window);
  });

  // Every label is checked before anything is shown.
  std::vector<std::string> labels;
  for (const auto& settings : host->config_->windows) {
    if (auto valid = check_window_label(settings.label); !valid) return std::move(valid).error();
    labels.push_back(settings.label);
  }

  // The scopes, and the environment the path rules read, before any page can ask for a path.
  if (auto scopes = install_path_scopes(*host->state_, *host->config_); !scopes) return std::move(scopes).error();

  for (const auto& settings : host->config_->windows) {
    auto prepared = host->lifecycle_->prepare(settings, labels);
    if (!prepared) return std::move(prepared).error();
    auto created = host->lifecycle_->create(std::move(prepared).value());
    if (!created) return std::move(created).error();
    auto attached = host->lifecycle_->attach(std::move(created).value());
    if (!attached) return std::move(attached).error();
  }
  return host;
}

void Host::run_exit_processing() { exit_processing_->run(); }

}  // namespace quillory
