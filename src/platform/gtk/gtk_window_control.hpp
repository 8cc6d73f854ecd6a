#pragma once
// The window commands of one GTK window and its web view. UI thread only; the widgets belong to
// the GtkWebWindow that owns this object.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/api/window_control.hpp"

namespace quillory::gtk {

class GtkWindowControl final : public platform::WindowControl {
 public:
  GtkWindowControl(GtkWindow* window, WebKitWebView* view);

  // Sizes and positions are physical pixels; GTK's own are logical, so they are scaled by the
  // window's scale factor on the way.
  double scale_factor() override;
  platform::PhysicalPosition inner_position() override;
  platform::PhysicalPosition outer_position() override;
  platform::PhysicalSize inner_size() override;
  platform::PhysicalSize outer_size() override;
  bool is_fullscreen() override;
  bool is_maximized() override;
  bool is_decorated() override;
  bool is_resizable() override;
  bool is_visible() override;
  std::optional<platform::Monitor> current_monitor() override;
  std::optional<platform::Monitor> primary_monitor() override;
  std::vector<platform::Monitor> available_monitors() override;
  Theme theme() override;
  void center() override;
  void request_user_attention(std::optional<platform::UserAttention> attention) override;
  void set_resizable(bool resizable) override;
  void set_title(const std::string& title) override;
  void maximize() override;
  void unmaximize() override;
  void minimize() override;
  void unminimize() override;
  void show() override;
  void hide() override;
  void close() override;
  void set_decorations(bool decorations) override;
  void set_always_on_top(bool always_on_top) override;
  void set_size(const platform::Size& size) override;
  void set_min_size(const std::optional<platform::Size>& size) override;
  void set_max_size(const std::optional<platform::Size>& size) override;
  void set_position(const platform::Position& position) override;
  void set_fullscreen(bool fullscreen) override;
  void set_focus() override;
  void set_icon(const platform::Icon& icon) override;
  void set_skip_taskbar(bool skip) override;
  void set_cursor_grab(bool grab) override;
  void set_cursor_visible(bool visible) override;
  void set_cursor_icon(platform::CursorIcon icon) override;
  void set_cursor_position(const platform::Position& position) override;
  void start_dragging() override;

  // What the page's left-button presses and mouse moves ask of an undecorated window: a resize
  // from its border, and the border's cursor.
  void handle_pointer_message(bool press);
  // The native window is gone; nothing is done to it after this.
  void mark_destroyed() { destroyed_ = true; }

 private:
  int gdk_scale() const;
  // What the window adds around the web view inside its client area (the menu bar), logical.
  std::pair<int, int> chrome_size() const;
  void apply_size_limits();
  void apply_cursor();

  GtkWindow* window_;
  WebKitWebView* view_;
  bool destroyed_ = false;
  bool resize_cursor_shown_ = false;
  // Limits the page set, in logical pixels of the web view.
  std::optional<std::pair<int, int>> min_size_, max_size_;
  platform::CursorIcon cursor_icon_ = platform::CursorIcon::Default;
  bool cursor_visible_ = true;
  bool cursor_grabbed_ = false;
};

}  // namespace quillory::gtk
