#pragma once
// A native top-level window holding one web view, as the core sees it. UI thread only.
#include <string>
#include <string_view>

namespace quillory::platform {

class WebWindow {
 public:
  virtual ~WebWindow() = default;
  // Runs `script` in the window's current page; its result and failures are ignored.
  virtual void evaluate_script(const std::string& script) = 0;
};

// What a native window reports to the host. Called on the UI thread.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // A text message that the window's page posted, with the origin of the document that posted
  // it. The web view layer keeps its own reserved messages to itself.
  virtual void on_web_message(std::string_view document_origin, std::string_view text) = 0;
  // The user asked to close the window (title bar, Alt+F4, the menu). False keeps it open.
  virtual bool on_close_requested() = 0;
  // The native window is gone; nothing is reported after this.
  virtual void on_destroyed() = 0;
};

}  // namespace quillory::platform
