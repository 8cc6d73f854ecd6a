// Another X client for the shortcut tests: holds a key combination, tells whether one is free,
// or shows a window of its own to take the focus.
//
//   quillory_key_grabber hold MODIFIERS KEYSYM   prints "held" (or "taken"), keeps the grab
//                                                until its standard input closes
//   quillory_key_grabber probe MODIFIERS KEYSYM  prints "free" or "taken" and exits
//   quillory_key_grabber window TITLE            maps a window, prints its id, stays until its
//                                                standard input closes
//
// MODIFIERS is a "+"-separated list of shift, control, alt and super ("control+shift").
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

bool grab_failed = false;

int note_error(Display*, XErrorEvent*) {
  grab_failed = true;
  return 0;
}

unsigned int modifier_mask(const std::string& list) {
  unsigned int mask = 0;
  std::size_t at = 0;
  while (at <= list.size()) {
    const std::size_t end = std::min(list.find('+', at), list.size());
    const std::string name = list.substr(at, end - at);
    if (name == "shift") mask |= ShiftMask;
    if (name == "control") mask |= ControlMask;
    if (name == "alt") mask |= Mod1Mask;
    if (name == "super") mask |= Mod4Mask;
    at = end + 1;
  }
  return mask;
}

void wait_for_stdin_to_close() {
  std::string line;
  while (std::getline(std::cin, line)) {
  }
}

// Grabs the combination exactly as named, without lock modifiers; true when the server agreed.
bool grab(Display* display, unsigned int mask, KeyCode code) {
  grab_failed = false;
  XGrabKey(display, code, mask, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  return !grab_failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s hold|probe MODIFIERS KEYSYM | window TITLE\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  XSetErrorHandler(note_error);
  const std::string mode = argv[1];
  if (mode == "window") {
    const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 20, 20, 200, 120, 0, 0,
                                                WhitePixel(display, DefaultScreen(display)));
    XStoreName(display, window, argv[2]);
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("%lu\n", window);
    std::fflush(stdout);
    wait_for_stdin_to_close();
  } else if ((mode == "hold" || mode == "probe") && argc == 4) {
    const KeySym keysym = XStringToKeysym(argv[3]);
    const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (code == 0) {
      std::fprintf(stderr, "no key for %s\n", argv[3]);
      return 2;
    }
    const bool held = grab(display, modifier_mask(argv[2]), code);
    if (mode == "probe") {
      std::printf(held ? "free\n" : "taken\n");
    } else {
      std::printf(held ? "held\n" : "taken\n");
      std::fflush(stdout);
      if (held) wait_for_stdin_to_close();
    }
  } else {
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
  }
  XCloseDisplay(display);
  return 0;
}
