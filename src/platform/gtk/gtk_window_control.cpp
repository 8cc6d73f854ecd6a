// The window commands of a GtkWebWindow. GDK measures in logical pixels; the page speaks in
// physical ones, so every value crosses the window's (integer) scale factor here.
#include <cmath>

#include "platform/gtk/glib_owned.hpp"
#include "platform/gtk/gtk_web_window.hpp"
#include "platform/gtk/gtk_window_events.hpp"

namespace quillory::gtk {
namespace {

using platform::PhysicalPosition;
using platform::PhysicalSize;

int logical_from(double physical, int scale) { return static_cast<int>(std::lround(physical / scale)); }

// A size or position of the page in the window's logical pixels.
std::pair<int, int> logical_pair(const platform::Size& size, int scale) {
  if (const auto* logical = std::get_if<platform::LogicalSize>(&size)) {
    return {static_cast<int>(std::lround(logical->width)), static_cast<int>(std::lround(logical->height))};
  }
  const auto& physical = std::get<platform::PhysicalSize>(size);
  return {logical_from(physical.width, scale), logical_from(physical.height, scale)};
}

std::pair<int, int> logical_pair(const platform::Position& position, int scale) {
  if (const auto* logical = std::get_if<platform::LogicalPosition>(&position)) {
    return {static_cast<int>(std::lround(logical->x)), static_cast<int>(std::lround(logical->y))};
  }
  const auto& physical = std::get<platform::PhysicalPosition>(position);
  return {logical_from(physical.x, scale), logical_from(physical.y, scale)};
}

PhysicalSize physical_size(int width, int height, int scale) {
  return {static_cast<std::uint32_t>(std::max(0, width) * scale), static_cast<std::uint32_t>(std::max(0, height) * scale)};
}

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
static_assert(std::size(kCursorNames) == static_cast<std::size_t>(platform::CursorIcon::RowResize) + 1);

}  // namespace

int GtkWebWindow::gdk_scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_.get()))); }

std::pair<int, int> GtkWebWindow::chrome_size() const {
  int width = 0, height = 0;
  gtk_window_get_size(window_.get(), &width, &height);
  GtkAllocation view{};
  gtk_widget_get_allocation(GTK_WIDGET(view_.get()), &view);
  // Before the first allocation the view reports 1 x 1; the chrome is then unknown.
  if (view.width <= 1 && view.height <= 1) return {0, 0};
  return {std::max(0, width - view.width), std::max(0, height - view.height)};
}

double GtkWebWindow::scale_factor() { return gdk_scale(); }

PhysicalPosition GtkWebWindow::inner_position() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_.get()));
  if (frame == nullptr) return {};
  int x = 0, y = 0;
  gdk_window_get_origin(frame, &x, &y);
  int view_x = 0, view_y = 0;
  gtk_widget_translate_coordinates(GTK_WIDGET(view_.get()), GTK_WIDGET(window_.get()), 0, 0, &view_x, &view_y);
  const int scale = gdk_scale();
  return {(x + view_x) * scale, (y + view_y) * scale};
}

PhysicalPosition GtkWebWindow::outer_position() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_.get()));
  if (frame == nullptr) return {};
  GdkRectangle extents{};
  gdk_window_get_frame_extents(frame, &extents);
  const int scale = gdk_scale();
  return {extents.x * scale, extents.y * scale};
}

PhysicalSize GtkWebWindow::inner_size() {
  GtkAllocation view{};
  gtk_widget_get_allocation(GTK_WIDGET(view_.get()), &view);
  return physical_size(view.width, view.height, gdk_scale());
}

PhysicalSize GtkWebWindow::outer_size() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_.get()));
  if (frame == nullptr) {
    int width = 0, height = 0;
    gtk_window_get_size(window_.get(), &width, &height);
    return physical_size(width, height, gdk_scale());
  }
  GdkRectangle extents{};
  gdk_window_get_frame_extents(frame, &extents);
  return physical_size(extents.width, extents.height, gdk_scale());
}

bool GtkWebWindow::is_fullscreen() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_.get()));
  return frame != nullptr && (gdk_window_get_state(frame) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

bool GtkWebWindow::is_maximized() { return gtk_window_is_maximized(window_.get()); }
bool GtkWebWindow::is_decorated() { return gtk_window_get_decorated(window_.get()); }
bool GtkWebWindow::is_resizable() { return gtk_window_get_resizable(window_.get()); }
bool GtkWebWindow::is_visible() { return gtk_widget_get_visible(GTK_WIDGET(window_.get())); }

std::optional<platform::Monitor> GtkWebWindow::current_monitor() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_.get()));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_.get()));
  GdkMonitor* monitor = frame != nullptr ? gdk_display_get_monitor_at_window(display, frame) : nullptr;
  if (monitor == nullptr) return std::nullopt;
  return monitor_record(monitor);
}

std::optional<platform::Monitor> GtkWebWindow::primary_monitor() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_.get()));
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // X servers without a configured primary output (Xvfb among them) name none; the first
  // output then plays the part, as it does for the rest of the desktop.
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return std::nullopt;
  return monitor_record(monitor);
}

std::vector<platform::Monitor> GtkWebWindow::available_monitors() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_.get()));
  std::vector<platform::Monitor> monitors;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    monitors.push_back(monitor_record(gdk_display_get_monitor(display, i)));
  }
  return monitors;
}

Theme GtkWebWindow::theme() { return gtk_current_theme(); }

void GtkWebWindow::center() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_.get()));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_.get()));
  GdkMonitor* monitor = frame != nullptr ? gdk_display_get_monitor_at_window(display, frame) : nullptr;
  if (frame == nullptr || monitor == nullptr) {
    gtk_window_set_position(window_.get(), GTK_WIN_POS_CENTER);
    return;
  }
  GdkRectangle area{}, extents{};
  gdk_monitor_get_workarea(monitor, &area);
  gdk_window_get_frame_extents(frame, &extents);
  gtk_window_move(window_.get(), area.x + (area.width - extents.width) / 2, area.y + (area.height - extents.height) / 2);
}

void GtkWebWindow::request_user_attention(std::optional<platform::UserAttention> attention) {
  // X has one urgency hint; both kinds of attention raise it and null takes it back.
  gtk_window_set_urgency_hint(window_.get(), attention.has_value());
}

void GtkWebWindow::set_resizable(bool resizable) {
  // A fixed window keeps its web view's size; a resizable one lets it follow the window.
  if (resizable) {
    gtk_widget_set_size_request(GTK_WIDGET(view_.get()), -1, -1);
  } else {
    GtkAllocation view{};
    gtk_widget_get_allocation(GTK_WIDGET(view_.get()), &view);
    if (view.width > 1) gtk_widget_set_size_request(GTK_WIDGET(view_.get()), view.width, view.height);
  }
  gtk_window_set_resizable(window_.get(), resizable);
  // GTK hands new size hints to the window manager at its next layout; a maximise sent right
  // after this would reach the manager first and be refused for a window of fixed size.
  gtk_container_check_resize(GTK_CONTAINER(window_.get()));
}

void GtkWebWindow::set_title(const std::string& title) { gtk_window_set_title(window_.get(), title.c_str()); }
void GtkWebWindow::maximize() { gtk_window_maximize(window_.get()); }
void GtkWebWindow::unmaximize() { gtk_window_unmaximize(window_.get()); }
void GtkWebWindow::minimize() { gtk_window_iconify(window_.get()); }
void GtkWebWindow::unminimize() { gtk_window_deiconify(window_.get()); }
void GtkWebWindow::show() { gtk_widget_show(GTK_WIDGET(window_.get())); }
void GtkWebWindow::hide() { gtk_widget_hide(GTK_WIDGET(window_.get())); }

void GtkWebWindow::close() {
  // No close request: "destroy" leads straight to the usual destroyed handling.
  if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void GtkWebWindow::set_decorations(bool decorations) { gtk_window_set_decorated(window_.get(), decorations); }
void GtkWebWindow::set_always_on_top(bool always_on_top) { gtk_window_set_keep_above(window_.get(), always_on_top); }

void GtkWebWindow::set_size(const platform::Size& size) {
  const auto [width, height] = logical_pair(size, gdk_scale());
  const auto [extra_width, extra_height] = chrome_size();
  // A fixed window is held at its web view's size request, so that request moves with it.
  if (!gtk_window_get_resizable(window_.get())) gtk_widget_set_size_request(GTK_WIDGET(view_.get()), width, height);
  gtk_window_resize(window_.get(), std::max(1, width + extra_width), std::max(1, height + extra_height));
}

void GtkWebWindow::set_min_size(const std::optional<platform::Size>& size) {
  if (size) min_size_ = logical_pair(*size, gdk_scale());
  else min_size_.reset();
  apply_size_limits();
}

void GtkWebWindow::set_max_size(const std::optional<platform::Size>& size) {
  if (size) max_size_ = logical_pair(*size, gdk_scale());
  else max_size_.reset();
  apply_size_limits();
}

void GtkWebWindow::apply_size_limits() {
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
  gtk_window_set_geometry_hints(window_.get(), nullptr, &limits, static_cast<GdkWindowHints>(hints));
}

void GtkWebWindow::set_position(const platform::Position& position) {
  const auto [x, y] = logical_pair(position, gdk_scale());
  gtk_window_move(window_.get(), x, y);
}

void GtkWebWindow::set_fullscreen(bool fullscreen) {
  if (fullscreen) gtk_window_fullscreen(window_.get());
  else gtk_window_unfullscreen(window_.get());
}

void GtkWebWindow::set_focus() { gtk_window_present(window_.get()); }

void GtkWebWindow::set_icon(const platform::Icon& icon) {
  // An empty icon takes the window's icon away; GdkPixbuf has no 0 x 0 image.
  if (icon.width == 0 || icon.height == 0) {
    gtk_window_set_icon(window_.get(), nullptr);
    return;
  }
  const GBytesPtr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  auto pixbuf = adopt_object(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                       static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                       static_cast<int>(icon.width) * 4));
  if (pixbuf) gtk_window_set_icon(window_.get(), pixbuf.get());
}

void GtkWebWindow::set_skip_taskbar(bool skip) { gtk_window_set_skip_taskbar_hint(window_.get(), skip); }

void GtkWebWindow::set_cursor_grab(bool grab) {
  GdkWindow* view_window = gtk_widget_get_window(GTK_WIDGET(view_.get()));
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

void GtkWebWindow::set_cursor_visible(bool visible) {
  cursor_visible_ = visible;
  apply_cursor();
}

void GtkWebWindow::set_cursor_icon(platform::CursorIcon icon) {
  cursor_icon_ = icon;
  apply_cursor();
}

void GtkWebWindow::apply_cursor() {
  GdkWindow* view_window = gtk_widget_get_window(GTK_WIDGET(view_.get()));
  if (view_window == nullptr) return;
  GdkDisplay* display = gdk_window_get_display(view_window);
  auto cursor = cursor_visible_
                    ? adopt_object(gdk_cursor_new_from_name(display, kCursorNames[static_cast<int>(cursor_icon_)]))
                    : adopt_object(gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR));
  gdk_window_set_cursor(view_window, cursor.get());
  resize_cursor_shown_ = false;
}

void GtkWebWindow::set_cursor_position(const platform::Position& position) {
  GdkWindow* view_window = gtk_widget_get_window(GTK_WIDGET(view_.get()));
  if (view_window == nullptr) return;
  const int scale = gdk_scale();
  const auto [x, y] = logical_pair(position, scale);
  const PhysicalPosition origin = inner_position();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(view_window)));
  gdk_device_warp(pointer, gdk_window_get_screen(view_window), origin.x / scale + x, origin.y / scale + y);
}

void GtkWebWindow::start_dragging() {
  GdkWindow* frame = gtk_widget_get_window(GTK_WIDGET(window_.get()));
  if (frame == nullptr) return;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(frame)));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window_.get(), 1, x, y, GDK_CURRENT_TIME);
}

}  // namespace quillory::gtk
