#include "platform/linux/x11_error_trap.hpp"

namespace quillory::platform {
namespace {

XErrorTrap* innermost_trap = nullptr;

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
  // Errors of requests sent before the trap belong to whoever sent them.
  XSync(display_, False);
  outer_ = innermost_trap;
  innermost_trap = this;
  previous_ = XSetErrorHandler(&XErrorTrap::on_error);
}

XErrorTrap::~XErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(previous_);
  innermost_trap = outer_;
}

bool XErrorTrap::sync_succeeded() {
  XSync(display_, False);
  const bool succeeded = !failed_;
  failed_ = false;
  return succeeded;
}

int XErrorTrap::on_error(Display* display, XErrorEvent* event) {
  for (XErrorTrap* trap = innermost_trap; trap != nullptr; trap = trap->outer_) {
    if (trap->display_ == display) {
      trap->failed_ = true;
      return 0;
    }
  }
  // Only the outermost trap knows the handler from before any trap.
  XErrorTrap* outermost = innermost_trap;
  while (outermost != nullptr && outermost->outer_ != nullptr) outermost = outermost->outer_;
  if (outermost != nullptr && outermost->previous_ != nullptr)
    return outermost->previous_(display, event);
  return 0;
}

}  // namespace quillory::platform
