#pragma once
// The life of a window after its preparation: building the native window, registering it,
// close requests and what happens when it is gone. The start-up window and every window the
// page opens go through `prepare`, `create` and `attach`, in this order.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "bridge/window_factory.hpp"
#include "core/config.hpp"
#include "core/window.hpp"
#include "host/window_event_handler.hpp"
#include "host/window_preparation.hpp"
#include "core/window_registry.hpp"
#include "platform/api/event_loop.hpp"
#include "platform/api/web_window.hpp"

namespace quillory {

// Builds native windows; implemented by the platform backend. UI thread.
class NativeWindowFactory {
 public:
  virtual ~NativeWindowFactory() = default;
  // The native window and its web view, showing `window.url`. `events` receives what the
  // window reports for as long as it lives.
  virtual Result<std::shared_ptr<platform::WebWindow>> create(const PreparedWindow& window,
                                                              std::shared_ptr<platform::WindowEvents> events) = 0;
};

class WindowLifecycle : public WindowFactory, public std::enable_shared_from_this<WindowLifecycle> {
 public:
  // A page message from a document of `document_origin`.
  using MessageSink = std::function<void(const WindowHandle&, std::string_view document_origin, std::string_view text,
                                         platform::MessageReplyPtr reply)>;
  // Decides whether a close request goes ahead; true closes the window.
  using CloseFilter = std::function<bool(const WindowHandle&)>;
  using WindowListener = std::function<void(const WindowHandle&)>;
  // Takes a URL that a page wanted to open in a new browser window.
  using NewWindowHandler = std::function<void(std::string url)>;

  struct Created {
    PreparedWindow prepared;
    std::shared_ptr<platform::WebWindow> native;
    std::shared_ptr<platform::WindowEvents> events;
  };

  WindowLifecycle(platform::EventLoop& loop, std::shared_ptr<const BuiltinConfig> config,
                  std::shared_ptr<WindowRegistry> registry, NativeWindowFactory& factory, MessageSink messages,
                  std::function<void()> exit_request);

  // Any thread. `labels`: the labels of every window being created together with this one.
  Result<PreparedWindow> prepare(WindowConfig settings, const std::vector<std::string>& labels) const;
  // UI thread.
  Result<Created> create(PreparedWindow window);
  // UI thread. Registers the window; fails when its label was taken since its preparation.
  Result<WindowHandle> attach(Created window);
  // UI thread. The three steps above for one window, with the labels open right now.
  Result<WindowHandle> open(WindowConfig settings);
  // Any thread; off the UI thread it waits for the UI thread to create and attach the window.
  // The window module opens the page's windows through this.
  Result<WindowHandle> create_window(const WindowHandle& caller, const WindowConfig& config) override;

  // UI thread, before any window exists. Holding close requests back is the window events'
  // business; without a filter every close request closes.
  void set_close_filter(CloseFilter filter) { close_filter_ = std::move(filter); }
  // UI thread. Called for each destroyed window after it left the registry, before the other
  // pages hear of it.
  void add_destroyed_listener(WindowListener listener) { destroyed_listeners_.push_back(std::move(listener)); }
  // UI thread, before any window exists. Where the windows' native events go; without a handler
  // they go nowhere.
  void set_event_handler(std::shared_ptr<WindowEventHandler> handler) { event_handler_ = std::move(handler); }
  // UI thread, before any window exists. Handed to every local window for its "asset" scheme.
  void set_asset_permits(schemes::AssetPermits permits) { asset_permits_ = std::move(permits); }
  // UI thread, before any window exists. Where new-window requests of every window go; without
  // a handler they are dropped.
  void set_new_window_handler(NewWindowHandler handler) { new_window_handler_ = std::move(handler); }

 private:
  class Events;
  friend class Events;

  bool close_requested(const WindowHandle& window);
  void destroyed(const WindowHandle& window);

  platform::EventLoop& loop_;
  std::shared_ptr<const BuiltinConfig> config_;
  std::shared_ptr<WindowRegistry> registry_;
  NativeWindowFactory& factory_;
  MessageSink messages_;
  std::function<void()> exit_request_;
  CloseFilter close_filter_;
  std::vector<WindowListener> destroyed_listeners_;
  std::shared_ptr<WindowEventHandler> event_handler_;
  schemes::AssetPermits asset_permits_;
  NewWindowHandler new_window_handler_;
};

}  // namespace quillory
