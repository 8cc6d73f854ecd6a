#include "host/startup.hpp"

#include "bridge/event_emit.hpp"
#include "bridge/event_listeners.hpp"
#include "core/task_pool.hpp"
#include "host/module_table.hpp"
#include "host/window_preparation.hpp"
#include "services/paths/path_scope.hpp"
#include "services/shell/opener.hpp"
#include "services/shell/scope_settings.hpp"

namespace quillory {

std::string startup_failure_report(const Error& error) {
  return "error while running bridge application: " + error.value();
}

namespace {

// The HTTP and shell scopes, and the ends of the program that the shell and process modules
// depend on: no child outlives the exit processing, and "exit" runs that processing on the UI
// thread before the process ends.
Result<Unit> build_service_state(const BuiltinConfig& config, platform::EventLoop& loop,
                                 std::function<void(int)> end_process, SharedState& state) {
  auto url_scope = http::UrlScope::build(config.http_scope);
  if (!url_scope) return std::move(url_scope).error();
  state.url_scope = std::make_shared<const http::UrlScope>(std::move(url_scope).value());
  auto command_scope = shell::build_command_scope(config.shell_scope);
  if (!command_scope) return std::move(command_scope).error();
  state.command_scope = std::make_shared<const shell::CommandScope>(std::move(command_scope).value());
  state.sidecars = std::make_shared<const shell::SidecarList>(config.packaging.external_bin);

  state.exit_processing->add_step([children = state.children] { children->kill_all(); });
  state.exit_program = [&loop, processing = state.exit_processing, end = std::move(end_process)](int code) {
    loop.post([processing, end, code] {
      processing->run();
      if (end) end(code);
    });
  };
  return Unit{};
}

}  // namespace

Host::Host(std::shared_ptr<const BuiltinConfig> config, HostPlatform platform)
    : config_(std::move(config)), platform_(std::move(platform)) {}

Host::~Host() = default;

Result<std::unique_ptr<Host>> Host::build(std::shared_ptr<const BuiltinConfig> config, HostPlatform platform) {
  std::unique_ptr<Host> host(new Host(std::move(config), std::move(platform)));
  auto& loop = host->platform_.loop;
  SharedState& state = host->state_;

  // Every label is checked before anything is shown.
  std::vector<std::string> labels;
  for (const auto& settings : host->config_->windows) {
    if (auto valid = check_window_label(settings.label); !valid) return std::move(valid).error();
    labels.push_back(settings.label);
  }

  // The scopes, and the environment the path rules read, before any page can ask for a path.
  state.env = PathEnvironment::process();
  auto scopes = build_path_scopes(*host->config_, *state.env);
  if (!scopes) return std::move(scopes).error();
  state.scopes = std::move(scopes).value();
  if (auto services = build_service_state(*host->config_, loop, host->platform_.end_process, state); !services) {
    return std::move(services).error();
  }

  // The window manager: the registry, the request handling behind it, and the window steps.
  Host* self = host.get();
  host->lifecycle_ = std::make_shared<WindowLifecycle>(
      loop, host->config_, state.windows, host->platform_.windows,
      [self](const WindowHandle& window, std::string_view origin, std::string_view text,
             platform::MessageReplyPtr reply) {
        self->dispatcher_->on_web_message(window, origin, text, std::move(reply));
      },
      host->platform_.end_loop);
  host->dispatcher_ = std::make_unique<Dispatcher>(
      loop, TaskPool::shared(), host->config_, make_module_table(ModuleDeps{loop, state, *host->lifecycle_, host->platform_.desktop}));

  // A close request is held back by a page that listens for it on its own window; a destroyed
  // window is announced to the pages that listen, and its page's listeners go with it.
  host->lifecycle_->set_close_filter([&loop, &state](const WindowHandle& window) {
    return events::handle_close_request(loop, *state.windows, *state.listeners, window);
  });
  host->lifecycle_->add_destroyed_listener([&loop, &state](const WindowHandle& window) {
    events::emit_window_event(loop, *state.windows, *state.listeners, window, events::kDestroyed, "null");
    state.listeners->forget(window);
  });
  host->lifecycle_->set_event_handler(std::make_shared<WindowEventHandler>(loop, state));
  // The asset handler asks about the real path of the file it holds open.
  host->lifecycle_->set_asset_permits([scopes = state.scopes](const std::filesystem::path& path) {
    return scopes->assets.permits_canonical(path.native());
  });
  // Links that want a window of their own open in the user's browser, through the same opener
  // and checks as the shell module's "open"; what it refuses is dropped.
  host->lifecycle_->set_new_window_handler([scope = state.command_scope](std::string url) {
    TaskPool::shared().spawn([scope, url = std::move(url)] {
      static_cast<void>(shell::open_path(*scope, url, std::nullopt, shell::OpenerEnvironment::from_process()));
    });
  });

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

void Host::run_exit_processing() { state_.exit_processing->run(); }

}  // namespace quillory
