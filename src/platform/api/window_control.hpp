#pragma once
// Control of one native window, as the window module needs it. A backend's window implements
// this beside platform::WebWindow; the core reaches it on the UI thread through
// `dynamic_cast<platform::WindowControl*>(window->native())`. Every method runs on the UI
// thread only. Setters change the window and return at once; none of them fails visibly.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/api/theme.hpp"

namespace quillory::platform {

// Logical values are in logical pixels; physical ones in device pixels.
struct LogicalSize {
  double width = 0, height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};
struct PhysicalSize {
  std::uint32_t width = 0, height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};
using Size = std::variant<LogicalSize, PhysicalSize>;

struct LogicalPosition {
  double x = 0, y = 0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};
struct PhysicalPosition {
  std::int32_t x = 0, y = 0;
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};
using Position = std::variant<LogicalPosition, PhysicalPosition>;

struct Monitor {
  std::optional<std::string> name;
  PhysicalSize size;
  PhysicalPosition position;  // top-left corner
  double scale_factor = 1;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

enum class UserAttention { Critical, Informational };

// In the order of the page-facing cursor names.
enum class CursorIcon {
  Default, Crosshair, Hand, Arrow, Move, Text, Wait, Help, Progress, NotAllowed, ContextMenu, Cell,
  VerticalText, Alias, Copy, NoDrop, Grab, Grabbing, AllScroll, ZoomIn, ZoomOut, EResize, NResize,
  NeResize, NwResize, SResize, SeResize, SwResize, WResize, EwResize, NsResize, NeswResize, NwseResize,
  ColResize, RowResize,
};

// 8-bit RGBA pixels, rows from the top. The core passes only icons whose `rgba` holds exactly
// width × height × 4 bytes.
struct Icon {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0, height = 0;
  friend bool operator==(const Icon&, const Icon&) = default;
};

class WindowControl {
 public:
  virtual ~WindowControl() = default;

  // Getters.
  virtual double scale_factor() = 0;
  virtual PhysicalPosition inner_position() = 0;  // client area
  virtual PhysicalPosition outer_position() = 0;  // window frame
  virtual PhysicalSize inner_size() = 0;
  virtual PhysicalSize outer_size() = 0;
  virtual bool is_fullscreen() = 0;
  virtual bool is_maximized() = 0;
  virtual bool is_decorated() = 0;
  virtual bool is_resizable() = 0;
  virtual bool is_visible() = 0;
  virtual std::optional<Monitor> current_monitor() = 0;
  virtual std::optional<Monitor> primary_monitor() = 0;
  virtual std::vector<Monitor> available_monitors() = 0;
  virtual Theme theme() = 0;

  // Setters.
  virtual void center() = 0;
  virtual void request_user_attention(std::optional<UserAttention> attention) = 0;  // none: stop
  virtual void set_resizable(bool resizable) = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual void minimize() = 0;
  virtual void unminimize() = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  // Destroys the web view and the native window at once, without a close request; the usual
  // window-destroyed handling follows.
  virtual void close() = 0;
  virtual void set_decorations(bool decorations) = 0;
  virtual void set_always_on_top(bool always_on_top) = 0;
  virtual void set_size(const Size& size) = 0;
  virtual void set_min_size(const std::optional<Size>& size) = 0;  // none: no limit
  virtual void set_max_size(const std::optional<Size>& size) = 0;  // none: no limit
  virtual void set_position(const Position& position) = 0;          // outer position
  virtual void set_fullscreen(bool fullscreen) = 0;
  virtual void set_focus() = 0;
  virtual void set_icon(const Icon& icon) = 0;
  virtual void set_skip_taskbar(bool skip) = 0;
  virtual void set_cursor_grab(bool grab) = 0;
  virtual void set_cursor_visible(bool visible) = 0;
  virtual void set_cursor_icon(CursorIcon icon) = 0;
  virtual void set_cursor_position(const Position& position) = 0;  // relative to the client area
  virtual void start_dragging() = 0;  // a system move of the window with the mouse
};

}  // namespace quillory::platform
