#pragma once
// A native top-level window holding one web view, as the core sees it. UI thread only.
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/message_reply.hpp"
#include "platform/api/theme.hpp"
#include "platform/api/window_control.hpp"

namespace quillory::platform {

class WebWindow {
 public:
  virtual ~WebWindow() = default;
  // Runs `script` in the window's current page, provided that page shows a document of the
  // window's own origin (the window origin it was prepared with); its result and failures are
  // ignored.
  virtual void evaluate_script(const std::string& script) = 0;
  // Runs `script` in the document of the subframe that `frame` names: the marker this backend
  // stamped on that frame's messages. Dropped when no frame of the page's origin carries it any
  // more. A backend that stamps no markers never gets here.
  virtual void evaluate_script_in_frame(const std::string& script, std::string_view frame) {
    static_cast<void>(script);
    static_cast<void>(frame);
  }
  // The window's controls for the window module; null where a backend has none.
  virtual WindowControl* control() { return nullptr; }
};

// What a native window reports to the host. Called on the UI thread.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // A text message that a document of the window's page posted, with that document's origin
  // ("null" when opaque) and, for a subframe's document, the marker that names the frame (empty
  // for the top document). The web view layer keeps its own reserved messages to itself. `reply`
  // answers this message in the document that posted it; null where the backend has no such way.
  virtual void on_web_message(std::string_view document_origin, std::string_view frame, std::string_view text,
                              MessageReplyPtr reply) = 0;
  // The user asked to close the window (title bar, Alt+F4, the menu). False keeps it open.
  virtual bool on_close_requested() = 0;
  // The native window is gone; nothing is reported after this.
  virtual void on_destroyed() = 0;

  // The native window's changes. A backend reports each change once; repeats of an unchanged
  // value are its own to drop.
  virtual void on_resized(PhysicalSize inner_size) = 0;
  virtual void on_moved(PhysicalPosition outer_position) = 0;
  virtual void on_focus_changed(bool focused) = 0;
  virtual void on_scale_changed(double scale_factor, PhysicalSize inner_size) = 0;
  virtual void on_theme_changed(Theme theme) = 0;

  // Files dragged over the window (an empty list: the drag offers no local files), dropped on
  // it, or taken away again. Only windows that take dropped files report these.
  virtual void on_files_hovered(std::vector<std::string> paths) = 0;
  virtual void on_files_dropped(std::vector<std::string> paths) = 0;
  virtual void on_drop_cancelled() = 0;

  // The page asked for a new browser window for `url` (a link with target "_blank",
  // window.open). The web view opens none itself.
  virtual void on_new_window_requested(std::string_view url) { static_cast<void>(url); }
};

}  // namespace quillory::platform
