#pragma once
// Catches the X errors of one connection for as long as it lives, instead of letting the
// process-wide handler (which may end the process) see them.
#include <X11/Xlib.h>

namespace quillory::platform {

// UI thread only: the handler it installs is process-wide. Errors of other connections go on
// to the handler that was installed before.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits for the server to process every request sent so far; true when none of the requests
  // since the last call failed.
  bool sync_succeeded();

 private:
  static int on_error(Display* display, XErrorEvent* event);

  Display* display_;
  XErrorHandler previous_;
  XErrorTrap* outer_;
  bool failed_ = false;
};

}  // namespace quillory::platform
