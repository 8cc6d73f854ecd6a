#pragma once
// System-wide hot keys on X11: passive key grabs on the root window of every screen, over a
// display connection of their own, watched from the default GLib main context.
#include <functional>
#include <memory>

#include "base/error.hpp"
#include "services/shortcut/hot_key_backend.hpp"

namespace quillory::platform {

class X11HotKeys final : public HotKeyBackend {
 public:
  // Called on the UI thread for every press of a grabbed combination, key repeats included.
  using PressHandler = std::function<void(const HotKey& hot_key)>;

  // UI thread. Connects to the display that DISPLAY names; fails with the reason when there
  // is none.
  static Result<std::unique_ptr<X11HotKeys>> open(PressHandler on_press);
  // UI thread. Releases every grab and closes the connection.
  ~X11HotKeys() override;
  X11HotKeys(const X11HotKeys&) = delete;
  X11HotKeys& operator=(const X11HotKeys&) = delete;

  // UI thread. Watches the connection from the default GLib main context, which delivers the
  // presses from then on. Calling it again does nothing.
  void attach_to_main_context();
  // UI thread. Delivers the presses already received, without waiting for more.
  void dispatch_pending();

  // UI thread. See HotKeyBackend.
  Result<Unit> grab(const HotKey& hot_key) override;
  void ungrab(const HotKey& hot_key) override;

  struct Native;

 private:
  explicit X11HotKeys(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

}  // namespace quillory::platform
