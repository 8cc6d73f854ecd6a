#pragma once
// The host: everything start-up builds and the program runs on. A platform entry creates the
// event loop and a window factory, builds the host, runs the loop until the host asks it to
// end, then runs the exit processing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/dispatcher.hpp"
#include "base/error.hpp"
#include "core/config.hpp"
#include "core/exit_processing.hpp"
#include "host/desktop_services.hpp"
#include "host/shared_state.hpp"
#include "host/window_lifecycle.hpp"
#include "core/window_registry.hpp"
#include "platform/api/event_loop.hpp"

namespace quillory {

// The exit status of a start-up that failed.
inline constexpr int kStartupFailureStatus = 101;

// The failure report written to the standard error stream when start-up fails.
std::string startup_failure_report(const Error& error);

struct HostPlatform {
  platform::EventLoop& loop;
  NativeWindowFactory& windows;
  // Ends the event loop; the host asks for it when the last window is gone.
  std::function<void()> end_loop;
  DesktopServices desktop;
  // UI thread. Ends the process at once with the code, without closing any window; does not
  // return. The process module's "exit" and "relaunch" end the program through it.
  std::function<void(int code)> end_process;
};

class Host {
 public:
  // UI thread: builds the shared objects, the dispatcher and the start-up windows, in order.
  static Result<std::unique_ptr<Host>> build(std::shared_ptr<const BuiltinConfig> config, HostPlatform platform);

  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // UI thread, once the loop has ended: the steps of the shared `ExitProcessing`.
  void run_exit_processing();

  const std::shared_ptr<const BuiltinConfig>& config() const { return config_; }
  const std::shared_ptr<WindowRegistry>& windows() const { return state_.windows; }
  SharedState& state() { return state_; }
  Dispatcher& dispatcher() { return *dispatcher_; }
  WindowLifecycle& lifecycle() { return *lifecycle_; }

 private:
  explicit Host(std::shared_ptr<const BuiltinConfig> config, HostPlatform platform);

  std::shared_ptr<const BuiltinConfig> config_;
  HostPlatform platform_;
  SharedState state_;
  std::shared_ptr<WindowLifecycle> lifecycle_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

}  // namespace quillory
