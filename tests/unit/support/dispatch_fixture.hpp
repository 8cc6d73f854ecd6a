#pragma once
// A dispatcher on the headless platform: one window whose page scripts are recorded.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "bridge/dispatcher.hpp"
#include "core/config.hpp"
#include "platform/headless/headless.hpp"
#include "platform/headless/headless_desktop.hpp"
#include "platform/headless/headless_hot_keys.hpp"
#include "host/module_table.hpp"

namespace quillory::testing {

inline constexpr std::string_view kTestAppUrl = "https://app.example.test/";

class DispatchFixture : public ::testing::Test {
 protected:
  DispatchFixture()
      : config(make_builtin_config(std::string(kTestAppUrl))),
        native(std::make_shared<platform::HeadlessWindow>()),
        window(std::make_shared<Window>("main", native)) {
    state.env = PathEnvironment::process();
    state.scopes = std::make_shared<PathScopes>();
  }

  // The dispatcher over the modules of `state`, made on first use, so a test's constructor may
  // still give the state an environment of its own and a window factory.
  Dispatcher& dispatcher() {
    if (!dispatcher_) {
      dispatcher_.emplace(loop, TaskPool::shared(), config, make_module_table(
          ModuleDeps{loop, state, factory_slot, {dialogs, clipboard, notifier, shortcuts}}));
    }
    return *dispatcher_;
  }

  // Sends a message and waits for the page's first script; "" when none came.
  std::string send(std::string_view text, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    const std::size_t before = native->scripts.size();
    dispatcher().handle_request(window, text);
    loop.run_until([&] { return native->scripts.size() > before; }, wait);
    return native->scripts.size() > before ? native->scripts[before] : std::string();
  }

  // A module call envelope with callback 1 and error 2.
  static std::string module_call(std::string_view module, std::string_view message) {
    return R"({"cmd":"bridge","callback":1,"error":2,"__bridgeModule":")" + std::string(module) +
           R"(","message":)" + std::string(message) + "}";
  }

  platform::HeadlessEventLoop loop;
  std::shared_ptr<const BuiltinConfig> config;
  SharedState state;
  std::shared_ptr<WindowRegistry>& windows = state.windows;
  // The window module's factory; without one, "createWebview" fails to create the window.
  struct FactorySlot final : WindowFactory {
    Result<WindowHandle> create_window(const WindowHandle& caller, const WindowConfig& settings) override {
      if (!factory) return Error(ErrorKind::CreateWindow);
      return factory->create_window(caller, settings);
    }
    std::shared_ptr<WindowFactory> factory;
  } factory_slot;
  std::shared_ptr<platform::HeadlessWindow> native;
  WindowHandle window;
  // The desktop's facilities; the shortcut registry lives on this thread, the loop's UI thread.
  platform::HeadlessDialogs dialogs;
  platform::HeadlessClipboard clipboard;
  platform::HeadlessNotifier notifier;
  platform::HeadlessHotKeys hot_keys;
  ShortcutRegistry shortcuts{hot_keys};

 private:
  std::optional<Dispatcher> dispatcher_;
};

}  // namespace quillory::testing
