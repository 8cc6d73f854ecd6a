#include "platform/linux/x11_hot_keys.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <glib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/x11_error_trap.hpp"

namespace quillory::platform {
namespace {

struct Grab {
  HotKey hot_key;
  KeyCode keycode;
  unsigned int modifiers;  // X modifier mask, without the lock modifiers
};

// The X modifier bit that the key producing `keysym` sets, or 0 when no modifier does.
unsigned int modifier_mask_of(Display* display, KeySym keysym) {
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) return 0;
  unsigned int mask = 0;
  for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
      if (code != 0 && XkbKeycodeToKeysym(display, code, 0, 0) == keysym) {
        mask = 1u << modifier;
        break;
      }
    }
  }
  XFreeModifiermap(map);
  return mask;
}

constexpr unsigned int kModifierBits =
    ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

}  // namespace

struct X11HotKeys::Native {
  Display* display = nullptr;
  PressHandler on_press;
  unsigned int num_lock = 0;
  unsigned int alt = Mod1Mask;
  unsigned int super = Mod4Mask;
  std::vector<Grab> grabs;
  GSource* source = nullptr;

  unsigned int mask_of(const Modifiers& modifiers) const {
    return (modifiers.shift ? ShiftMask : 0u) | (modifiers.control ? ControlMask : 0u) |
           (modifiers.alt ? alt : 0u) | (modifiers.super ? super : 0u);
  }

  // A grab must match whatever Caps Lock and Num Lock are doing, so each combination is
  // grabbed with all four states of the two.
  std::vector<unsigned int> lock_variants() const {
    std::vector<unsigned int> variants = {0, LockMask};
    if (num_lock != 0 && num_lock != LockMask) {
      variants.push_back(num_lock);
      variants.push_back(num_lock | LockMask);
    }
    return variants;
  }

  void set_grabbed(KeyCode keycode, unsigned int modifiers, bool grabbed) {
    for (int screen = 0; screen < ScreenCount(display); ++screen) {
      const ::Window root = RootWindow(display, screen);
      for (unsigned int locks : lock_variants()) {
        if (grabbed) {
          XGrabKey(display, keycode, modifiers | locks, root, False, GrabModeAsync, GrabModeAsync);
        } else {
          XUngrabKey(display, keycode, modifiers | locks, root);
        }
      }
    }
  }

  void handle(const XEvent& event) {
    if (event.type == MappingNotify) {
      XMappingEvent mapping = event.xmapping;
      XRefreshKeyboardMapping(&mapping);
      return;
    }
    if (event.type != KeyPress) return;
    const unsigned int modifiers = event.xkey.state & kModifierBits & ~(LockMask | num_lock);
    const auto grab = std::find_if(grabs.begin(), grabs.end(), [&](const Grab& g) {
      return g.keycode == event.xkey.keycode && g.modifiers == modifiers;
    });
    if (grab == grabs.end() || !on_press) return;
    // The handler may grab or release combinations, this one included.
    const HotKey pressed = grab->hot_key;
    on_press(pressed);
  }

  // A round trip of ours may leave events read from the socket but not yet in Xlib's queue,
  // where neither the socket nor the queue would show them to the main loop. This moves them
  // into the queue.
  void take_in_read_events() const { XEventsQueued(display, QueuedAfterReading); }

  void dispatch_pending() {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      handle(event);
    }
  }
};

namespace {

// A GLib source for the X connection. Xlib may already hold read events in its queue (a
// sync while grabbing reads whatever came before the reply), so readiness is asked of Xlib's
// queue as well as of the socket. Neither question reads the socket: the main loop goes
// round for every message of the page, and a read there costs a system call each time.
struct XConnectionSource {
  GSource base;
  X11HotKeys::Native* native;
  gpointer fd_tag;
};

bool events_queued(GSource* source) {
  return XEventsQueued(reinterpret_cast<XConnectionSource*>(source)->native->display, QueuedAlready) > 0;
}

gboolean prepare_source(GSource* source, gint* timeout) {
  *timeout = -1;
  return events_queued(source);
}

gboolean check_source(GSource* source) {
  const auto* x_source = reinterpret_cast<XConnectionSource*>(source);
  return (g_source_query_unix_fd(source, x_source->fd_tag) & G_IO_IN) != 0 || events_queued(source);
}

gboolean dispatch_source(GSource* source, GSourceFunc, gpointer) {
  reinterpret_cast<XConnectionSource*>(source)->native->dispatch_pending();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs x_connection_source_funcs = {prepare_source, check_source, dispatch_source,
                                          nullptr,        nullptr,      nullptr};

}  // namespace

Result<std::unique_ptr<X11HotKeys>> X11HotKeys::open(PressHandler on_press) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return Error::other("cannot open the X display named by DISPLAY");
  }
  auto native = std::make_unique<Native>();
  native->display = display;
  native->on_press = std::move(on_press);
  native->num_lock = modifier_mask_of(display, XK_Num_Lock);
  if (auto alt = modifier_mask_of(display, XK_Alt_L)) native->alt = alt;
  if (auto super = modifier_mask_of(display, XK_Super_L)) native->super = super;
  return std::unique_ptr<X11HotKeys>(new X11HotKeys(std::move(native)));
}

X11HotKeys::X11HotKeys(std::unique_ptr<Native> native) : native_(std::move(native)) {}

X11HotKeys::~X11HotKeys() {
  if (native_->source != nullptr) {
    g_source_destroy(native_->source);
    g_source_unref(native_->source);
  }
  {
    XErrorTrap trap(native_->display);
    for (const auto& grab : native_->grabs) {
      native_->set_grabbed(grab.keycode, grab.modifiers, false);
    }
  }
  XCloseDisplay(native_->display);
}

void X11HotKeys::attach_to_main_context() {
  if (native_->source != nullptr) return;
  GSource* source = g_source_new(&x_connection_source_funcs, sizeof(XConnectionSource));
  auto* x_source = reinterpret_cast<XConnectionSource*>(source);
  x_source->native = native_.get();
  x_source->fd_tag = g_source_add_unix_fd(source, ConnectionNumber(native_->display), G_IO_IN);
  g_source_set_name(source, "quillory X11 hot keys");
  native_->take_in_read_events();
  g_source_attach(source, nullptr);
  native_->source = source;
}

void X11HotKeys::dispatch_pending() { native_->dispatch_pending(); }

namespace {

// Takes in the events that a method's round trips read, whichever way the method returns.
class TakeInReadEvents {
 public:
  explicit TakeInReadEvents(const X11HotKeys::Native& native) : native_(native) {}
  ~TakeInReadEvents() { native_.take_in_read_events(); }
  TakeInReadEvents(const TakeInReadEvents&) = delete;
  TakeInReadEvents& operator=(const TakeInReadEvents&) = delete;

 private:
  const X11HotKeys::Native& native_;
};

}  // namespace

Result<Unit> X11HotKeys::grab(const HotKey& hot_key) {
  const TakeInReadEvents take_in(*native_);
  Display* display = native_->display;
  const KeySym keysym = XStringToKeysym(hot_key.keysym.c_str());
  const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
  if (keycode == 0) return hot_key_refused();
  const unsigned int modifiers = native_->mask_of(hot_key.modifiers);
  // The server lets a client grab its own combination again without complaint.
  const bool held = std::any_of(native_->grabs.begin(), native_->grabs.end(), [&](const Grab& g) {
    return g.keycode == keycode && g.modifiers == modifiers;
  });
  if (held) return hot_key_refused();

  XErrorTrap trap(display);
  native_->set_grabbed(keycode, modifiers, true);
  if (!trap.sync_succeeded()) {
    // Another client holds at least one of the variants; give back the ones obtained.
    native_->set_grabbed(keycode, modifiers, false);
    trap.sync_succeeded();
    return hot_key_refused();
  }
  native_->grabs.push_back(Grab{hot_key, keycode, modifiers});
  return Unit{};
}

void X11HotKeys::ungrab(const HotKey& hot_key) {
  auto& grabs = native_->grabs;
  const auto grab =
      std::find_if(grabs.begin(), grabs.end(), [&](const Grab& g) { return g.hot_key == hot_key; });
  if (grab == grabs.end()) return;
  {
    const TakeInReadEvents take_in(*native_);
    XErrorTrap trap(native_->display);
    native_->set_grabbed(grab->keycode, grab->modifiers, false);
  }
  grabs.erase(grab);
}

}  // namespace quillory::platform
