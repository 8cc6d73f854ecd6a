/*
 * Every getter returns a public field and every setter writes one or bumps a counter, with no
 * checks and no events, so a test sets fields to choose what commands read and inspects them
 * afterwards to see what commands did.
 */
#pragma once
// A headless window that can be controlled: it records its scripts like HeadlessWindow and
// keeps the state that the window commands set, so tests can read it back. UI thread only.
#include <optional>
#include <string>
#include <vector>

#include "platform/api/web_window.hpp"
#include "platform/api/window_control.hpp"

namespace quillory::platform {

class HeadlessControlledWindow final : public WebWindow, public WindowControl {
 public:
  void evaluate_script(const std::string& script) override { scripts.push_back(script); }
  // The window is its own control, so commands addressed through control() land on the fields
  // below.
  WindowControl* control() override { return this; }

  double scale_factor() override { return scale; }
  PhysicalPosition inner_position() override { return inner_pos; }
  PhysicalPosition outer_position() override { return outer_pos; }
  PhysicalSize inner_size() override { return inner; }
  PhysicalSize outer_size() override { return outer; }
  bool is_fullscreen() override { return fullscreen; }
  bool is_maximized() override { return maximized; }
  bool is_decorated() override { return decorated; }
  bool is_resizable() override { return resizable; }
  bool is_visible() override { return visible; }
  // The first monitor counts as both current and primary; with an empty list both are empty.
  std::optional<Monitor> current_monitor() override { return monitors.empty() ? std::nullopt : std::optional(monitors[0]); }
  std::optional<Monitor> primary_monitor() override { return current_monitor(); }
  std::vector<Monitor> available_monitors() override { return monitors; }
  Theme theme() override { return window_theme; }

  // Centering only counts calls and leaves the positions as they were.
  void center() override { ++centered; }
  void request_user_attention(std::optional<UserAttention> value) override { attention = value; }
  void set_resizable(bool value) override { resizable = value; }
  void set_title(const std::string& value) override { title = value; }
  void maximize() override { maximized = true; }
  void unmaximize() override { maximized = false; }
  // Minimizing changes no other state: maximized and visible keep their values.
  void minimize() override { minimized = true; }
  void unminimize() override { minimized = false; }
  void show() override { visible = true; }
  void hide() override { visible = false; }
  // Closing only sets the flag; the window keeps answering and recording scripts.
  void close() override { closed = true; }
  void set_decorations(bool value) override { decorated = value; }
  void set_always_on_top(bool value) override { always_on_top = value; }
  // Size and position requests are recorded without touching inner, outer or the positions, so the
  // getters keep reporting their own fields.
  void set_size(const Size& value) override { size_set = value; }
  void set_min_size(const std::optional<Size>& value) override { min_size = value; }
  void set_max_size(const std::optional<Size>& value) override { max_size = value; }
  void set_position(const Position& value) override { position_set = value; }
  void set_fullscreen(bool value) override { fullscreen = value; }
  // Focus requests are only counted; no focus state is kept.
  void set_focus() override { ++focused; }
  void set_icon(const Icon& value) override { icon = value; }
  void set_skip_taskbar(bool value) override { skip_taskbar = value; }
  void set_cursor_grab(bool value) override { cursor_grab = value; }
  void set_cursor_visible(bool value) override { cursor_visible = value; }
  void set_cursor_icon(CursorIcon value) override { cursor_icon = value; }
  void set_cursor_position(const Position& value) override { cursor_position = value; }
  void start_dragging() override { ++drags; }

  std::vector<std::string> scripts;
  // What the getters report.
  double scale = 1;
  PhysicalPosition inner_pos, outer_pos;
  // Inner and outer sizes start equal at 800 by 600; a test that needs a frame sets outer larger.
  PhysicalSize inner{800, 600}, outer{800, 600};
  std::vector<Monitor> monitors;
  // Starts Light and changes only when a test assigns it, since no setter writes it.
  Theme window_theme = Theme::Light;
  // State the getters share with the setters.
  bool fullscreen = false, maximized = false, decorated = true, resizable = true, visible = true;
  // What the setters left behind.
  int centered = 0, focused = 0, drags = 0;
  std::optional<UserAttention> attention;
  std::string title;
  // Minimized is set only by commands and no getter reports it.
  bool minimized = false, closed = false, always_on_top = false, skip_taskbar = false;
  bool cursor_grab = false, cursor_visible = true;
  std::optional<Size> size_set, min_size, max_size;
  std::optional<Position> position_set, cursor_position;
  std::optional<Icon> icon;
  CursorIcon cursor_icon = CursorIcon::Default;
};

}  // namespace quillory::platform
