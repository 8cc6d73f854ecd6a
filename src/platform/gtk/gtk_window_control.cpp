// The window commands of a GTK window. GDK measures in logical pixels; the page speaks in
// physical ones, so every value crosses the window's (integer) scale factor here.
#include <cmath>

#include "core/border_resize.hpp"
#include "platform/gtk/g_object_ptr.hpp"
#include "platform/gtk/glib_owned.hpp"
#include "platform/gtk/gtk_window_control.hpp"
#include "platform/gtk/gtk_window_events.hpp"

namespace quillory::gtk {
namespace {

using platform::PhysicalPosition;
using platform::PhysicalSize;

// Rounds to the nearest pixel instead of truncating: a physical 1281 at scale 2 is 640.5, which
// std::lround takes to 641 because halves round away from zero. Every caller passes gdk_scale(),
// which is at least 1, so the division never sees zero.
int logical_from(double physical, int scale) { return static_cast<int>(std::lround(physical / scale)); }

// A size or position of the page in the window's logical pixels.
std::pair<int, int> logical_pair(const platform::Size& size, int scale) {
  // Logical values are only rounded, whatever the scale: a logical width of 800.4 stays 800.
  if (const auto* logical = std::get_if<platform::LogicalSize>(&size)) {
    return {static_cast<int>(std::lround(logical->width)), static_cast<int>(std::lround(logical->height))};
  }
  // Otherwise the size is read as physical and divided by the scale: 1600 x 1200 at scale 2 gives
  // 800 x 600.
  const auto& physical = std::get<platform::PhysicalSize>(size);
  return {logical_from(physical.width, scale), logical_from(physical.height, scale)};
}

// Positions convert the same way. Negative coordinates round away from zero too: a physical x of
// -3 at scale 2 is -1.5, which becomes -2.
std::pair<int, int> logical_pair(const platform::Position& position, int scale) {
  if (const auto* logical = std::get_if<platform::LogicalPosition>(&position)) {
    return {static_cast<int>(std::lround(logical->x)), static_cast<int>(std::lround(logical->y))};
  }
  const auto& physical = std::get<platform::PhysicalPosition>(position);
  return {logical_from(physical.x, scale), logical_from(physical.y, scale)};
}

// Negative logical lengths are clamped to 0 before scaling, because the result is unsigned. At
// scale 2, a width of 400 gives 800 and a width of -5 gives 0.
PhysicalSize physical_size(int width, int height, int scale) {
  return {static_cast<std::uint32_t>(std::max(0, width) * scale), static_cast<std::uint32_t>(std::max(0, height) * scale)};
}

// Uses the monitor's own scale factor, not the window's, to turn GDK's logical geometry into
// physical pixels. A 1920 x 1080 area at (1920, 0) on a scale-2 monitor becomes 3840 x 2160 at
// (3840, 0). The name stays unset when GDK reports no model.
platform::Monitor monitor_record(GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  platform::Monitor record;
  if (const char* model = gdk_monitor_get_model(monitor)) record.name = model;
  record.size = physical_size(area.width, area.height, scale);
  record.position = {area.x * scale, area.y * scale};
  record.scale_factor = scale;
  return record;
}

// The names GDK knows from CSS, in the order of CursorIcon.
constexpr const char* kCursorNames[] = {
    "default",    "crosshair",   "pointer",   "default",   "move",        "text",        "wait",
    "help",       "progress",    "not-allowed", "context-menu", "cell",   "vertical-text", "alias",
    "copy",       "no-drop",     "grab",      "grabbing",  "all-scroll",  "zoom-in",     "zoom-out",
    "e-resize",   "n-resize",    "ne-resize", "nw-resize", "s-resize",    "se-resize",   "sw-resize",
    "w-resize",   "ew-resize",   "ns-resize", "nesw-resize", "nwse-resize", "col-resize", "row-resize",
};
// Ties the table's length to the numeric value of RowResize. An icon inserted before RowResize
// without a matching name here stops compilation, which matters because apply_cursor indexes this
// table directly by the enum value.
static_assert(std::size(kCursorNames) == static_cast<std::size_t>(platform::CursorIcon::RowResize) + 1);

// Translates the page's edge names into GDK's compass edges for gtk_window_begin_resize_drag.
GdkWindowEdge gdk_edge(WindowEdge edge) {
  switch (edge) {
    case WindowEdge::Left: return GDK_WINDOW_EDGE_WEST;
    case WindowEdge::Right: return GDK_WINDOW_EDGE_EAST;
    case WindowEdge::Top: return GDK_WINDOW_EDGE_NORTH;
    case WindowEdge::Bottom: return GDK_WINDOW_EDGE_SOUTH;
    case WindowEdge::TopLeft: return GDK_WINDOW_EDGE_NORTH_WEST;
    case WindowEdge::TopRight: return GDK_WINDOW_EDGE_NORTH_EAST;
    case WindowEdge::BottomLeft: return GDK_WINDOW_EDGE_SOUTH_WEST;
    case WindowEdge::BottomRight: return GDK_WINDOW_EDGE_SOUTH_EAST;
  }
  // Every listed case returns, so this is reached only by a value outside the enumerators.
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

// Chooses the two-headed cursor for the axis the edge resizes. Opposite corners share a diagonal,
// so TopLeft and BottomRight both give "nwse-resize".
const char* cursor_name(WindowEdge edge) {
  switch (edge) {
    case WindowEdge::Left:
    case WindowEdge::Right: return "ew-resize";
    case WindowEdge::Top:
    case WindowEdge::Bottom: return "ns-resize";
    case WindowEdge::TopLeft:
    case WindowEdge::BottomRight: return "nwse-resize";
    case WindowEdge::TopRight:
    case WindowEdge::BottomLeft: return "nesw-resize";
  }
  // Reached only by a value outside the enumerators, since every case above returns.
  return "default";
}


}  // namespace

// Takes no reference on either widget; it only keeps the pointers.
GtkWindowControl::GtkWindowControl(GtkWindow* window, WebKitWebView* view) : window_(window), view_(view) {}

// Clamped to at least 1, so the conversions in this file never divide by zero or multiply by zero,
// even if GTK reports 0.
int GtkWindowControl::gdk_scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }

// Subtracts the web view's allocation from the window's size. An 800 x 630 window around an 800 x
// 600 view gives (0, 30). Each axis is clamped at zero.
std::pair<int, int> GtkWindowControl::chrome_size() const {
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  GtkAllocation view{};
  gtk_widget_get_allocation(GTK_WIDGET(view_), &view);
  // Before the first allocation the view reports 1 x 1; the chrome is then unknown.
  if (view.width <= 1 && view.height <= 1) return {0, 0};
  return {std::max(0, width - view.width), std::max(0, height - view.height)};
}

// GTK's scale factor is an integer, so the page only ever sees whole values such as 1 or 2.
double GtkWindowControl::scale_factor() { return gdk_scale(); }

// Adds the view's offset inside the window to the window's screen origin, both logical, and then
// scales. An origin of (100, 50) with a 30-pixel menu bar above the view, at scale 2, gives (200,
// 160). Before the window is realized the result is a default-constructed position.
PhysicalPosition GtkWindowControl::inner_position() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_));
  if (frame == nullptr) return {};
  int x = 0, y = 0;
  gdk_window_get_origin(frame, &x, &y);
  int view_x = 0, view_y = 0;
  // Maps the view's top-left corner (0, 0) into window coordinates, which yields the view's
  // offset.
  gtk_widget_translate_coordinates(GTK_WIDGET(view_), GTK_WIDGET(window_), 0, 0, &view_x, &view_y);
  const int scale = gdk_scale();
  return {(x + view_x) * scale, (y + view_y) * scale};
}

// Frame extents include the window manager's decorations, so this point can lie above and to the
// left of inner_position.
PhysicalPosition GtkWindowControl::outer_position() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_));
  if (frame == nullptr) return {};
  GdkRectangle extents{};
  gdk_window_get_frame_extents(frame, &extents);
  const int scale = gdk_scale();
  return {extents.x * scale, extents.y * scale};
}

// The view's allocation is the page's own area, so the menu bar and the decorations are left out.
PhysicalSize GtkWindowControl::inner_size() {
  GtkAllocation view{};
  gtk_widget_get_allocation(GTK_WIDGET(view_), &view);
  return physical_size(view.width, view.height, gdk_scale());
}

// Before the window is realized there are no frame extents, so GTK's window size is used. After
// realization the extents include the decorations.
PhysicalSize GtkWindowControl::outer_size() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_));
  if (frame == nullptr) {
    int width = 0, height = 0;
    gtk_window_get_size(window_, &width, &height);
    return physical_size(width, height, gdk_scale());
  }
  GdkRectangle extents{};
  gdk_window_get_frame_extents(frame, &extents);
  return physical_size(extents.width, extents.height, gdk_scale());
}

// A window that is not realized counts as not fullscreen.
bool GtkWindowControl::is_fullscreen() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_));
  return frame != nullptr && (gdk_window_get_state(frame) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

bool GtkWindowControl::is_maximized() { return gtk_window_is_maximized(window_); }
bool GtkWindowControl::is_decorated() { return gtk_window_get_decorated(window_); }
bool GtkWindowControl::is_resizable() { return gtk_window_get_resizable(window_); }
bool GtkWindowControl::is_visible() { return gtk_widget_get_visible(GTK_WIDGET(window_)); }

// Returns nullopt when the window is not realized or when GDK finds no monitor under it.
std::optional<platform::Monitor> GtkWindowControl::current_monitor() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkMonitor* monitor = frame != nullptr ? gdk_display_get_monitor_at_window(display, frame) : nullptr;
  if (monitor == nullptr) return std::nullopt;
  return monitor_record(monitor);
}

std::optional<platform::Monitor> GtkWindowControl::primary_monitor() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // X servers without a configured primary output (Xvfb among them) name none; the first
  // output then plays the part, as it does for the rest of the desktop.
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  // Reached only when the display has neither a primary monitor nor any monitor at index 0.
  if (monitor == nullptr) return std::nullopt;
  return monitor_record(monitor);
}

// Builds one record per GDK monitor, in GDK's index order. The vector is empty when the display
// reports no monitors.
std::vector<platform::Monitor> GtkWindowControl::available_monitors() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  std::vector<platform::Monitor> monitors;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    monitors.push_back(monitor_record(gdk_display_get_monitor(display, i)));
  }
  return monitors;
}

// Reads the GTK settings again on every call; nothing is cached here.
Theme GtkWindowControl::theme() { return gtk_current_theme(); }

// Centers the frame, decorations included, on the monitor's workarea, which leaves panels out. A
// 1920 x 1040 workarea at (0, 0) with an 800 x 600 frame moves the window to (560, 220). Before
// realization, GTK's own centered placement is requested instead.
void GtkWindowControl::center() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkMonitor* monitor = frame != nullptr ? gdk_display_get_monitor_at_window(display, frame) : nullptr;
  if (frame == nullptr || monitor == nullptr) {
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    return;
  }
  GdkRectangle area{}, extents{};
  gdk_monitor_get_workarea(monitor, &area);
  gdk_window_get_frame_extents(frame, &extents);
  gtk_window_move(window_, area.x + (area.width - extents.width) / 2, area.y + (area.height - extents.height) / 2);
}

void GtkWindowControl::request_user_attention(std::optional<platform::UserAttention> attention) {
  // X has one urgency hint; both kinds of attention raise it and null takes it back.
  gtk_window_set_urgency_hint(window_, attention.has_value());
}

void GtkWindowControl::set_resizable(bool resizable) {
  // A fixed window keeps its web view's size; a resizable one lets it follow the window.
  if (resizable) {
    // Passing -1, -1 drops the pinned size, so the view can shrink along with the window again.
    gtk_widget_set_size_request(GTK_WIDGET(view_), -1, -1);
  } else {
    GtkAllocation view{};
    gtk_widget_get_allocation(GTK_WIDGET(view_), &view);
    // Pins the view only after its first real allocation. Before that the view reports 1 x 1, and
    // pinning it would shrink the window.
    if (view.width > 1) gtk_widget_set_size_request(GTK_WIDGET(view_), view.width, view.height);
  }
  gtk_window_set_resizable(window_, resizable);
  // GTK hands new size hints to the window manager at its next layout; a maximise sent right
  // after this would reach the manager first and be refused for a window of fixed size.
  gtk_container_check_resize(GTK_CONTAINER(window_));
}

void GtkWindowControl::set_title(const std::string& title) { gtk_window_set_title(window_, title.c_str()); }
void GtkWindowControl::maximize() { gtk_window_maximize(window_); }
void GtkWindowControl::unmaximize() { gtk_window_unmaximize(window_); }
void GtkWindowControl::minimize() { gtk_window_iconify(window_); }
void GtkWindowControl::unminimize() { gtk_window_deiconify(window_); }
void GtkWindowControl::show() { gtk_widget_show(GTK_WIDGET(window_)); }
void GtkWindowControl::hide() { gtk_widget_hide(GTK_WIDGET(window_)); }

// destroyed_ is set through mark_destroyed, so this never destroys a widget that is already gone.
void GtkWindowControl::close() {
  // No close request: "destroy" leads straight to the usual destroyed handling.
  if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_));
}

void GtkWindowControl::set_decorations(bool decorations) { gtk_window_set_decorated(window_, decorations); }
void GtkWindowControl::set_always_on_top(bool always_on_top) { gtk_window_set_keep_above(window_, always_on_top); }

// The requested size is the web view's, so the chrome is added to reach the window size. A logical
// 800 x 600 with a 30-pixel menu bar resizes the window to 800 x 630. Before the first allocation
// the chrome counts as 0. Each axis is raised to at least 1 for GTK.
void GtkWindowControl::set_size(const platform::Size& size) {
  const auto [width, height] = logical_pair(size, gdk_scale());
  const auto [extra_width, extra_height] = chrome_size();
  // A fixed window is held at its web view's size request, so that request moves with it.
  if (!gtk_window_get_resizable(window_)) gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
  gtk_window_resize(window_, std::max(1, width + extra_width), std::max(1, height + extra_height));
}

// Converted once, at the scale in force now. A later scale change does not redo this conversion.
void GtkWindowControl::set_min_size(const std::optional<platform::Size>& size) {
  if (size) min_size_ = logical_pair(*size, gdk_scale());
  else min_size_.reset();
  apply_size_limits();
}

void GtkWindowControl::set_max_size(const std::optional<platform::Size>& size) {
  if (size) max_size_ = logical_pair(*size, gdk_scale());
  else max_size_.reset();
  apply_size_limits();
}

// Adds the chrome so the limits apply to the web view rather than the window: a minimum of 400 x
// 300 under a 30-pixel menu bar becomes 400 x 330. Only the limits that are set get a hint flag.
// With neither set, the flags are 0 and GTK drops both limits.
void GtkWindowControl::apply_size_limits() {
  // GTK sets both limits in one call, so each change re-states the other.
  const auto [extra_width, extra_height] = chrome_size();
  GdkGeometry limits{};
  int hints = 0;
  if (min_size_) {
    limits.min_width = min_size_->first + extra_width;
    limits.min_height = min_size_->second + extra_height;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (max_size_) {
    limits.max_width = max_size_->first + extra_width;
    limits.max_height = max_size_->second + extra_height;
    hints |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(window_, nullptr, &limits, static_cast<GdkWindowHints>(hints));
}

// Converts to logical pixels before moving: a physical (200, 100) at scale 2 moves the window to
// (100, 50).
void GtkWindowControl::set_position(const platform::Position& position) {
  const auto [x, y] = logical_pair(position, gdk_scale());
  gtk_window_move(window_, x, y);
}

void GtkWindowControl::set_fullscreen(bool fullscreen) {
  if (fullscreen) gtk_window_fullscreen(window_);
  else gtk_window_unfullscreen(window_);
}

// Presenting raises the window as well as asking for focus.
void GtkWindowControl::set_focus() { gtk_window_present(window_); }

// Expects rgba to hold width x height pixels of 8-bit, non-premultiplied RGBA, so each row is
// width x 4 bytes. If GDK cannot build the pixbuf, the current icon stays.
void GtkWindowControl::set_icon(const platform::Icon& icon) {
  // An empty icon takes the window's icon away; GdkPixbuf has no 0 x 0 image.
  if (icon.width == 0 || icon.height == 0) {
    gtk_window_set_icon(window_, nullptr);
    return;
  }
  // g_bytes_new copies the data, so the pixbuf does not depend on the icon outliving this call.
  const GBytesPtr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  auto pixbuf = adopt_object(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                       static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                       static_cast<int>(icon.width) * 4));
  if (pixbuf) gtk_window_set_icon(window_, pixbuf.get());
}

void GtkWindowControl::set_skip_taskbar(bool skip) { gtk_window_set_skip_taskbar_hint(window_, skip); }

// Does nothing if the view is not realized. cursor_grabbed_ records only a grab that succeeded, so
// a repeated grab request does not grab twice and an ungrab is sent only after a real grab.
void GtkWindowControl::set_cursor_grab(bool grab) {
  GdkWindow* view_window = gtk_widget_get_window(GTK_WIDGET(view_));
  if (view_window == nullptr) return;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(view_window));
  if (grab && !cursor_grabbed_) {
    cursor_grabbed_ = gdk_seat_grab(seat, view_window, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr,
                                    nullptr, nullptr) == GDK_GRAB_SUCCESS;
  } else if (!grab && cursor_grabbed_) {
    gdk_seat_ungrab(seat);
    cursor_grabbed_ = false;
  }
}

// The state is kept even if the view is not realized yet. In that case apply_cursor does nothing,
// and the state takes effect at the next cursor call.
void GtkWindowControl::set_cursor_visible(bool visible) {
  cursor_visible_ = visible;
  apply_cursor();
}

void GtkWindowControl::set_cursor_icon(platform::CursorIcon icon) {
  cursor_icon_ = icon;
  apply_cursor();
}

// Shows the named CSS cursor for the stored icon, or a blank cursor when the cursor is hidden.
// Clearing resize_cursor_shown_ matters: once the page's cursor has replaced a border cursor,
// handle_pointer_message must not reset it to nullptr when the pointer leaves the border.
void GtkWindowControl::apply_cursor() {
  GdkWindow* view_window = gtk_widget_get_window(GTK_WIDGET(view_));
  if (view_window == nullptr) return;
  GdkDisplay* display = gdk_window_get_display(view_window);
  auto cursor = cursor_visible_
                    ? adopt_object(gdk_cursor_new_from_name(display, kCursorNames[static_cast<int>(cursor_icon_)]))
                    : adopt_object(gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR));
  gdk_window_set_cursor(view_window, cursor.get());
  resize_cursor_shown_ = false;
}

// The target is relative to the page's area. inner_position is physical, so it is divided back to
// logical before the target is added. An inner origin of (200, 160) and a physical target of (20,
// 40) at scale 2 warp the pointer to (110, 100).
void GtkWindowControl::set_cursor_position(const platform::Position& position) {
  GdkWindow* view_window = gtk_widget_get_window(GTK_WIDGET(view_));
  if (view_window == nullptr) return;
  const int scale = gdk_scale();
  const auto [x, y] = logical_pair(position, scale);
  const PhysicalPosition origin = inner_position();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(view_window)));
  gdk_device_warp(pointer, gdk_window_get_screen(view_window), origin.x / scale + x, origin.y / scale + y);
}

// Asks the window manager for a move drag from the pointer's current root position, as if button 1
// had been pressed. Does nothing before realization.
void GtkWindowControl::start_dragging() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_));
  if (frame == nullptr) return;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(frame)));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
}


// Border resizing applies only to a live, undecorated, resizable window that is not maximized. In
// every other case the method returns before touching the cursor. The pointer position and the
// frame are both in root coordinates, so they can be compared directly.
void GtkWindowControl::handle_pointer_message(bool press) {
  GtkWindow* window = window_;
  if (destroyed_ || gtk_window_get_decorated(window) || !gtk_window_get_resizable(window) ||
      gtk_window_is_maximized(window)) {
    return;
  }
  GdkWindow* frame_window = gtk_widget_get_window(GTK_WIDGET(window));
  GdkWindow* view_window = gtk_widget_get_window(GTK_WIDGET(view_));
  if (frame_window == nullptr || view_window == nullptr) return;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(frame_window)));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(frame_window, &frame);
  // GDK measures in logical pixels already, so the zone is five of them at scale 1.
  const auto edge = classify_window_edge(x, y, {frame.x, frame.y, frame.x + frame.width, frame.y + frame.height},
                                         edge_zone_width(1.0));
  // A press on an edge hands a button-1 resize drag from that edge to the window manager. A press
  // away from every edge does nothing.
  if (press) {
    if (edge) gtk_window_begin_resize_drag(window, gdk_edge(*edge), 1, x, y, GDK_CURRENT_TIME);
    return;
  }
  // A pointer move over an edge shows the border cursor and records that it did, so that leaving
  // the border restores the cursor.
  if (edge) {
    auto cursor = adopt_object(gdk_cursor_new_from_name(gdk_window_get_display(view_window), cursor_name(*edge)));
    gdk_window_set_cursor(view_window, cursor.get());
    resize_cursor_shown_ = true;
  } else if (resize_cursor_shown_) {
    // Only a cursor set here is taken back; the page's own cursors stay the web view's business.
    gdk_window_set_cursor(view_window, nullptr);
    resize_cursor_shown_ = false;
  }
}

}  // namespace quillory::gtk
