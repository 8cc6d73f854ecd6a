/*
 * Carries out the window module's operations by handing work to the UI thread's event loop.
 * Getters go through ask, which posts a task, or runs it inline on the UI thread, and blocks on a
 * future until its Reply settles. Setters go through send, which posts the change and returns at
 * once. manage picks the target window by label or falls back to the caller, and run_command then
 * dispatches on the command kind. create_webview checks the label, builds the window through the
 * factory and emits a created event.
 */
#include "services/window/window_ops.hpp"

#include <cmath>
#include <future>

#include "bridge/event_emit.hpp"
#include "base/names.hpp"
#include "base/overloaded.hpp"
#include "platform/api/window_control.hpp"

namespace quillory::window {
namespace {

using platform::Monitor;
using platform::PhysicalPosition;
using platform::PhysicalSize;
using platform::WindowControl;
using Control = platform::WindowControl;

// UI thread. Null once the window is gone or when its backend cannot be controlled.
WindowControl* control_of(const WindowHandle& window) {
  // A handle whose native window is gone yields null, which ask reports as WebviewNotFound and
  // send skips without a word.
  platform::WebWindow* native = window->native();
  return native != nullptr ? native->control() : nullptr;
}

// The failure of a message that never reached the UI thread, as a run-loop failure like the
// event module's.
Error not_delivered() { return Error(ErrorKind::Runtime, Error(ErrorKind::SendMessage).text()); }

// Settles a getter's reply exactly once. A reply whose task the event loop drops without running
// it (the loop has ended) settles with the delivery failure when the task is destroyed, so the
// waiting task never hangs.
template <class T>
class Reply {
 public:
  // If no getter settled the promise, the waiter receives the delivery failure; once a result has
  // been settled, this call does nothing.
  ~Reply() { settle(not_delivered()); }
  std::future<Result<T>> future() { return promise_.get_future(); }
  void settle(Result<T> result) {
    // The flag guards set_value, which a std::promise allows only once; the destructor's call
    // depends on it.
    if (settled_) return;
    settled_ = true;
    promise_.set_value(std::move(result));
  }

 private:
  std::promise<Result<T>> promise_;
  bool settled_ = false;
};

// Asks the UI thread for a value of `target`'s native window and waits for it.
template <class T, class Get>
Result<T> ask(platform::EventLoop& loop, const WindowHandle& target, Get get) {
  // The reply is shared so that the posted task owns it. If the loop destroys the task without
  // running it, the last reference goes and the destructor settles the future.
  auto reply = std::make_shared<Reply<T>>();
  // The future is taken before the reply is moved into the task.
  auto future = reply->future();
  auto task = [reply = std::move(reply), target, get = std::move(get)]() mutable {
    if (WindowControl* control = control_of(target)) {
      reply->settle(get(*control));
    } else {
      reply->settle(Error(ErrorKind::WebviewNotFound));
    }
  };
  // On the UI thread the task runs inline, because posting it and then blocking that same thread
  // on the future would never let it run.
  if (loop.on_ui_thread()) {
    task();
  } else {
    loop.post(std::move(task));
  }
  // Blocks the calling thread until the task or the reply's destructor settles the value.
  return future.get();
}

// Hands one change of `target` to the UI thread; does not wait for it.
template <class Change>
void send(platform::EventLoop& loop, const WindowHandle& target, Change change) {
  // The change runs later on the UI thread; if the window is gone by then, the change is dropped
  // and the caller is not told.
  loop.post([target, change = std::move(change)]() mutable {
    if (WindowControl* control = control_of(target)) change(*control);
  });
}

// Runs a getter and hands its value back as the command's value.
template <class T, class Get>
Result<CommandValue> get_value(platform::EventLoop& loop, const WindowHandle& target, Get get) {
  auto value = ask<T>(loop, target, std::move(get));
  if (!value) return std::move(value).error();
  return CommandValue(std::move(value).value());
}

// The two toggles read the state they depend on first, each read a getter of its own.
Result<CommandValue> run_toggle(bool only_when_resizable, platform::EventLoop& loop, const WindowHandle& target) {
  // With only_when_resizable set, a window that is not resizable is left unchanged and the call
  // returns an empty value.
  if (only_when_resizable) {
    auto resizable = ask<bool>(loop, target, [](WindowControl& c) { return c.is_resizable(); });
    if (!resizable) return std::move(resizable).error();
    if (!resizable.value()) return CommandValue{};
  }
  // Reading the maximized state and sending the change are separate UI tasks, so a change made
  // between them is not taken into account.
  auto maximized = ask<bool>(loop, target, [](WindowControl& c) { return c.is_maximized(); });
  if (!maximized) return std::move(maximized).error();
  if (maximized.value()) {
    send(loop, target, [](WindowControl& c) { c.unmaximize(); });
  } else {
    send(loop, target, [](WindowControl& c) { c.maximize(); });
  }
  return CommandValue{};
}

// Every command in one switch without a default, so a command added to CommandKind and
// forgotten here does not compile.
Result<CommandValue> run_command(Command command, platform::EventLoop& loop, const WindowHandle& target) {
  // payload_as moves the payload out as T. std::get throws std::bad_variant_access if a different
  // alternative is stored, so each case must name the type that read_command stores for its kind.
  auto payload_as = [&]<class T>(std::type_identity<T>) { return std::get<T>(std::move(command.payload)); };
  // Setters answer at once with an empty value, before the change has run on the UI thread.
  auto send_change = [&](auto change) {
    send(loop, target, std::move(change));
    return Result<CommandValue>(CommandValue{});
  };
  switch (command.kind) {
    case CommandKind::ScaleFactor:
      return get_value<double>(loop, target, [](Control& c) { return c.scale_factor(); });
    case CommandKind::InnerPosition:
      return get_value<PhysicalPosition>(loop, target, [](Control& c) { return c.inner_position(); });
    case CommandKind::OuterPosition:
      return get_value<PhysicalPosition>(loop, target, [](Control& c) { return c.outer_position(); });
    case CommandKind::InnerSize:
      return get_value<PhysicalSize>(loop, target, [](Control& c) { return c.inner_size(); });
    case CommandKind::OuterSize:
      return get_value<PhysicalSize>(loop, target, [](Control& c) { return c.outer_size(); });
    case CommandKind::IsFullscreen:
      return get_value<bool>(loop, target, [](Control& c) { return c.is_fullscreen(); });
    case CommandKind::IsMaximized:
      return get_value<bool>(loop, target, [](Control& c) { return c.is_maximized(); });
    case CommandKind::IsDecorated:
      return get_value<bool>(loop, target, [](Control& c) { return c.is_decorated(); });
    case CommandKind::IsResizable:
      return get_value<bool>(loop, target, [](Control& c) { return c.is_resizable(); });
    case CommandKind::IsVisible:
      return get_value<bool>(loop, target, [](Control& c) { return c.is_visible(); });
    case CommandKind::CurrentMonitor:
      return get_value<std::optional<Monitor>>(loop, target, [](Control& c) { return c.current_monitor(); });
    case CommandKind::PrimaryMonitor:
      return get_value<std::optional<Monitor>>(loop, target, [](Control& c) { return c.primary_monitor(); });
    case CommandKind::AvailableMonitors:
      return get_value<std::vector<Monitor>>(loop, target, [](Control& c) { return c.available_monitors(); });
    case CommandKind::Theme:
      return get_value<Theme>(loop, target, [](Control& c) { return c.theme(); });
    case CommandKind::Center: return send_change([](WindowControl& c) { c.center(); });
    case CommandKind::RequestUserAttention:
      return send_change([attention = payload_as(std::type_identity<std::optional<platform::UserAttention>>{})](
                             WindowControl& c) { c.request_user_attention(attention); });
    case CommandKind::SetResizable:
      return send_change([on = payload_as(std::type_identity<bool>{})](WindowControl& c) { c.set_resizable(on); });
    case CommandKind::SetTitle:
      return send_change(
          [title = payload_as(std::type_identity<std::string>{})](WindowControl& c) { c.set_title(title); });
    case CommandKind::Maximize: return send_change([](WindowControl& c) { c.maximize(); });
    case CommandKind::Unmaximize: return send_change([](WindowControl& c) { c.unmaximize(); });
    case CommandKind::ToggleMaximize: return run_toggle(false, loop, target);
    case CommandKind::Minimize: return send_change([](WindowControl& c) { c.minimize(); });
    case CommandKind::Unminimize: return send_change([](WindowControl& c) { c.unminimize(); });
    case CommandKind::Show: return send_change([](WindowControl& c) { c.show(); });
    case CommandKind::Hide: return send_change([](WindowControl& c) { c.hide(); });
    case CommandKind::Close: return send_change([](WindowControl& c) { c.close(); });
    case CommandKind::SetDecorations:
      return send_change([on = payload_as(std::type_identity<bool>{})](WindowControl& c) { c.set_decorations(on); });
    case CommandKind::SetAlwaysOnTop:
      return send_change([on = payload_as(std::type_identity<bool>{})](WindowControl& c) { c.set_always_on_top(on); });
    case CommandKind::SetSize:
      return send_change(
          [size = payload_as(std::type_identity<platform::Size>{})](WindowControl& c) { c.set_size(size); });
    case CommandKind::SetMinSize:
      return send_change([size = payload_as(std::type_identity<std::optional<platform::Size>>{})](
                             WindowControl& c) { c.set_min_size(size); });
    case CommandKind::SetMaxSize:
      return send_change([size = payload_as(std::type_identity<std::optional<platform::Size>>{})](
                             WindowControl& c) { c.set_max_size(size); });
    case CommandKind::SetPosition:
      return send_change([position = payload_as(std::type_identity<platform::Position>{})](WindowControl& c) {
        c.set_position(position);
      });
    case CommandKind::SetFullscreen:
      return send_change([on = payload_as(std::type_identity<bool>{})](WindowControl& c) { c.set_fullscreen(on); });
    case CommandKind::SetFocus: return send_change([](WindowControl& c) { c.set_focus(); });
    case CommandKind::SetIcon: {
      auto icon = payload_as(std::type_identity<platform::Icon>{});
      // The icon is checked on the calling thread, so a size mismatch comes back as an error and
      // never reaches the UI thread.
      if (auto refused = check_icon(icon)) return std::move(*refused);
      return send_change([icon = std::move(icon)](WindowControl& c) { c.set_icon(icon); });
    }
    case CommandKind::SetSkipTaskbar:
      return send_change([on = payload_as(std::type_identity<bool>{})](WindowControl& c) { c.set_skip_taskbar(on); });
    case CommandKind::SetCursorGrab:
      return send_change([on = payload_as(std::type_identity<bool>{})](WindowControl& c) { c.set_cursor_grab(on); });
    case CommandKind::SetCursorVisible:
      return send_change(
          [on = payload_as(std::type_identity<bool>{})](WindowControl& c) { c.set_cursor_visible(on); });
    case CommandKind::SetCursorIcon:
      return send_change([icon = payload_as(std::type_identity<platform::CursorIcon>{})](WindowControl& c) {
        c.set_cursor_icon(icon);
      });
    case CommandKind::SetCursorPosition:
      return send_change([position = payload_as(std::type_identity<platform::Position>{})](WindowControl& c) {
        c.set_cursor_position(position);
      });
    case CommandKind::StartDragging: return send_change([](WindowControl& c) { c.start_dragging(); });
    case CommandKind::Print:
      // Print runs window.print() as page script instead of calling WindowControl, and it answers
      // with an empty value.
      run_page_script(loop, target, "window.print()");
      return CommandValue{};
    // The internal toggle acts only on resizable windows, while ToggleMaximize has no such check.
    case CommandKind::InternalToggleMaximize: return run_toggle(true, loop, target);
  }
  // Every case above returns, so this point is reached only with a kind that matches none of the
  // enumerators.
  return Error(ErrorKind::UnknownApi, std::string(kCommandNames[static_cast<std::size_t>(command.kind)]));
}

}  // namespace

Result<CommandValue> manage(Manage manage, const WindowHandle& caller, const WindowDeps& deps) {
  WindowHandle target = caller;
  // An absent or empty label targets the caller. A non-empty label that names no window fails with
  // WebviewNotFound before any command runs.
  if (manage.label && !manage.label->empty()) {
    target = deps.windows.find(*manage.label);
    if (!target) return Error(ErrorKind::WebviewNotFound);
  }
  return run_command(std::move(manage.command), deps.loop, target);
}

Result<Unit> create_webview(const CreateWebview& create, const WindowHandle& caller, const WindowDeps& deps) {
  const WindowConfig& config = create.options;
  // The label must pass events::is_valid_name; otherwise no window is made and the error carries
  // kInvalidWindowLabels.
  if (!events::is_valid_name(config.label)) return Error(ErrorKind::Runtime, std::string(kInvalidWindowLabels));
  auto created = deps.factory.create_window(caller, config);
  if (!created) return std::move(created).error();
  // The created event is emitted only after the factory succeeds, and it carries the label the new
  // window reports.
  events::emit_window_created(deps.loop, deps.windows, created.value()->label());
  return Unit{};
}

// Checks an RGBA buffer in two steps: the length must be a multiple of 4, and length / 4 must
// equal width * height. For a 2x2 icon the buffer needs 16 bytes. A 15-byte buffer fails the first
// check, and a 12-byte one gives 3 pixels against 4 expected.
std::optional<Error> check_icon(const platform::Icon& icon) {
  const std::size_t length = icon.rgba.size();
  if (length % 4 != 0) {
    return Error(ErrorKind::InvalidIcon, "The length of the `rgba` argument (" + std::to_string(length) +
                                             ") isn't divisible by 4, making it impossible to interpret as "
                                             "32bpp RGBA pixels.");
  }
  const std::uint64_t pixels = length / 4;
  // The product is taken in 64 bits so that two 32-bit dimensions cannot overflow it; for example,
  // 65536 x 65536 is 4294967296, which is more than a uint32 can hold.
  const std::uint64_t expected = static_cast<std::uint64_t>(icon.width) * icon.height;
  if (pixels != expected) {
    return Error(ErrorKind::InvalidIcon, "The specified dimensions (" + std::to_string(icon.width) + "x" +
                                             std::to_string(icon.height) +
                                             ") don't match the number of pixels supplied by the `rgba` argument (" +
                                             std::to_string(pixels) + "). For those dimensions, the expected pixel "
                                             "count is " + std::to_string(expected) + ".");
  }
  return std::nullopt;
}

}  // namespace quillory::window
