/*
 * Builds, registers and tears down the host's windows. prepare checks the settings against the
 * labels in use, create hands the factory a new Events object and gets the native window, and
 * attach registers the Window and binds Events to it; open and create_window chain the three, and
 * create_window always runs create and attach on the UI thread. Events relays each native report
 * back: web messages go to the message sink, close requests to the close filter, the rest to the
 * event handler, and destruction to destroyed, which cleans up and ends the loop after the last
 * window.
 */
#include "host/window_lifecycle.hpp"

#include <future>
#include <utility>

namespace quillory {

// What one native window reports, passed on to the lifecycle. It holds its window weakly: the
// window's handle owns the native window, which owns this object.
class WindowLifecycle::Events final : public platform::WindowEvents {
 public:
  Events(std::weak_ptr<WindowLifecycle> owner, bool local) : owner_(std::move(owner)), local_(local) {}

  void bind(const WindowHandle& window) { window_ = window; }

  void on_web_message(std::string_view document_origin, std::string_view frame, std::string_view text,
                      platform::MessageReplyPtr reply) override {
    // A window that is not local has no request handler.
    if (!local_) return;
    auto owner = owner_.lock();
    auto window = window_.lock();
    // Messages that arrive before attach binds the window, or after the lifecycle or window is
    // gone, are dropped.
    if (!owner || !window || !owner->messages_) return;
    // A request from a subframe is answered in that frame.
    owner->messages_(frame.empty() ? window : Window::in_frame(window, std::string(frame)), document_origin, text,
                     std::move(reply));
  }

  bool on_close_requested() override {
    auto owner = owner_.lock();
    auto window = window_.lock();
    // With the lifecycle or window gone, or no filter set, the answer is true, the same as when
    // the filter itself returns true.
    return !owner || !window || owner->close_requested(window);
  }

  void on_destroyed() override {
    auto owner = owner_.lock();
    auto window = window_.lock();
    if (owner && window) owner->destroyed(window);
  }

  void on_resized(platform::PhysicalSize size) override {
    forward([&](WindowEventHandler& handler, const WindowHandle& window) { handler.resized(window, size); });
  }
  void on_moved(platform::PhysicalPosition position) override {
    forward([&](WindowEventHandler& handler, const WindowHandle& window) { handler.moved(window, position); });
  }
  void on_focus_changed(bool focused) override {
    forward([&](WindowEventHandler& handler, const WindowHandle& window) { handler.focus_changed(window, focused); });
  }
  void on_scale_changed(double scale_factor, platform::PhysicalSize size) override {
    forward([&](WindowEventHandler& handler, const WindowHandle& window) {
      handler.scale_changed(window, scale_factor, size);
    });
  }
  void on_theme_changed(Theme theme) override {
    forward([&](WindowEventHandler& handler, const WindowHandle& window) { handler.theme_changed(window, theme); });
  }

  // A drag is announced once it offers local files; only an announced drag is announced as
  // cancelled.
  void on_files_hovered(std::vector<std::string> paths) override {
    if (paths.empty()) return;
    hover_announced_ = true;
    forward([&](WindowEventHandler& handler, const WindowHandle& window) { handler.files_hovered(window, paths); });
  }
  void on_files_dropped(std::vector<std::string> paths) override {
    hover_announced_ = false;
    // A drop ends the drag even when it offers no local files, so a later cancel is not announced.
    if (paths.empty()) return;
    forward([&](WindowEventHandler& handler, const WindowHandle& window) { handler.files_dropped(window, paths); });
  }
  void on_drop_cancelled() override {
    if (!std::exchange(hover_announced_, false)) return;
    forward([&](WindowEventHandler& handler, const WindowHandle& window) { handler.drop_cancelled(window); });
  }

  void on_new_window_requested(std::string_view url) override {
    auto owner = owner_.lock();
    if (owner && owner->new_window_handler_) owner->new_window_handler_(std::string(url));
  }

 private:
  template <class Send>
  void forward(Send send) {
    auto owner = owner_.lock();
    auto window = window_.lock();
    // Events before bind, after the lifecycle or handler is gone, or for a window no longer alive
    // are dropped. send runs at once, so its by-reference captures stay valid.
    if (owner && window && owner->event_handler_ && window->alive()) send(*owner->event_handler_, window);
  }

  bool hover_announced_ = false;
  std::weak_ptr<WindowLifecycle> owner_;
  std::weak_ptr<Window> window_;
  bool local_;
};

WindowLifecycle::WindowLifecycle(platform::EventLoop& loop, std::shared_ptr<const BuiltinConfig> config,
                                 std::shared_ptr<WindowRegistry> registry, NativeWindowFactory& factory,
                                 MessageSink messages, std::function<void()> exit_request)
    : loop_(loop),
      config_(std::move(config)),
      registry_(std::move(registry)),
      factory_(factory),
      messages_(std::move(messages)),
      exit_request_(std::move(exit_request)) {}

Result<PreparedWindow> WindowLifecycle::prepare(WindowConfig settings, const std::vector<std::string>& labels) const {
  return prepare_window(std::move(settings), labels, *registry_, *config_);
}

Result<WindowLifecycle::Created> WindowLifecycle::create(PreparedWindow window) {
  // Events holds the lifecycle weakly through weak_from_this, so the lifecycle must already be
  // owned by a shared_ptr. Its window stays unbound until attach.
  auto events = std::make_shared<Events>(weak_from_this(), window.local);
  // Only local windows get the asset check.
  if (window.local) window.asset_permits = asset_permits_;
  auto native = factory_.create(window, events);
  if (!native) return std::move(native).error();
  return Created{std::move(window), std::move(native).value(), std::move(events)};
}

Result<WindowHandle> WindowLifecycle::attach(Created created) {
  auto window = std::make_shared<Window>(created.prepared.settings.label, created.native);
  // Insert refuses a label that is already registered, which can happen when another window took
  // it after prepare read the labels.
  if (!registry_->insert(window)) {
    // The native window goes away with the last owner of `created`, unannounced.
    window->mark_destroyed();
    return Error(ErrorKind::DuplicateLabel, window->label());
  }
  // Binding only after the window is registered keeps events from reaching the lifecycle for a
  // window the registry never held.
  static_cast<Events&>(*created.events).bind(window);
  return window;
}

Result<WindowHandle> WindowLifecycle::open(WindowConfig settings) {
  auto labels = registry_->labels();
  auto prepared = prepare(std::move(settings), labels);
  if (!prepared) return std::move(prepared).error();
  auto created = create(std::move(prepared).value());
  if (!created) return std::move(created).error();
  return attach(std::move(created).value());
}

namespace {

// Settles once. When the event loop drops the task that holds it (the loop has ended), it
// settles with the delivery failure as it goes, so the waiting task never hangs.
class CreationReply {
 public:
  ~CreationReply() { settle(Error(ErrorKind::SendMessage)); }
  std::future<Result<WindowHandle>> future() { return promise_.get_future(); }
  void settle(Result<WindowHandle> result) {
    // Later calls do nothing, including the destructor's call after a normal settle.
    if (settled_) return;
    settled_ = true;
    promise_.set_value(std::move(result));
  }

 private:
  std::promise<Result<WindowHandle>> promise_;
  bool settled_ = false;
};

}  // namespace

Result<WindowHandle> WindowLifecycle::create_window(const WindowHandle&, const WindowConfig& config) {
  // Prepared on the calling thread; the registry repeats the label check in attach, on the UI
  // thread.
  auto prepared = prepare(config, registry_->labels());
  if (!prepared) return std::move(prepared).error();
  auto build = [self = shared_from_this(), prepared = std::move(prepared).value()]() mutable -> Result<WindowHandle> {
    auto created = self->create(std::move(prepared));
    if (!created) return std::move(created).error();
    return self->attach(std::move(created).value());
  };
  // On the UI thread the window is built at once, because waiting there on a posted task would
  // block the thread that must run it.
  if (loop_.on_ui_thread()) return build();

  auto reply = std::make_shared<CreationReply>();
  auto future = reply->future();
  loop_.post([reply = std::move(reply), build = std::move(build)]() mutable { reply->settle(build()); });
  // Blocks until the UI thread builds the window, or until the loop drops the task and the reply
  // settles with SendMessage.
  return future.get();
}

bool WindowLifecycle::close_requested(const WindowHandle& window) {
  return !close_filter_ || close_filter_(window);
}

void WindowLifecycle::destroyed(const WindowHandle& window) {
  // Erased only when the label still names this very window, so a different window registered
  // under the same label is left in place.
  if (registry_->find(window->label()) == window) registry_->erase(window->label());
  window->mark_destroyed();
  for (const auto& listener : destroyed_listeners_) listener(window);
  const std::string forget = window_removal_script(window->label());
  // Every remaining window's page runs a script that forgets the removed label.
  for (const auto& other : registry_->windows()) run_page_script(loop_, other, forget);
  // Once the last window is gone, this asks the loop to end.
  if (registry_->size() == 0 && exit_request_) exit_request_();
}

}  // namespace quillory
