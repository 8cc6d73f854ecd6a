#pragma once
// A GTK top-level window holding one WebKit web view. Created, used and destroyed on the UI
// thread; window commands build on the accessors below.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "host/window_preparation.hpp"
#include "platform/gtk/app_menu.hpp"
#include "platform/gtk/g_object_ptr.hpp"
#include "platform/gtk/gtk_event_loop.hpp"
#include "platform/gtk/web_contexts.hpp"
#include "platform/api/web_window.hpp"
#include "platform/api/window_control.hpp"

namespace quillory::gtk {

class GtkWebWindow : public platform::WebWindow, public platform::WindowControl {
 public:
  // Builds the window from `prepared`, starts loading its address and shows it when asked to.
  static Result<std::unique_ptr<GtkWebWindow>> create(const PreparedWindow& prepared,
                                                      std::shared_ptr<platform::WindowEvents> events,
                                                      GtkEventLoop& loop, WebContexts& contexts);
  ~GtkWebWindow() override;
  GtkWebWindow(const GtkWebWindow&) = delete;
  GtkWebWindow& operator=(const GtkWebWindow&) = delete;

  void evaluate_script(const std::string& script) override;
  platform::WindowControl* control() override { return this; }

  // Window control (gtk_window_control.cpp). Sizes and positions are physical pixels; GTK's
  // own are logical, so they are scaled by the window's scale factor on the way.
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

  GtkWindow* gtk_window() const { return window_.get(); }
  WebKitWebView* web_view() const { return view_.get(); }
  // True once the native window is gone.
  bool destroyed() const { return destroyed_; }

 protected:
  GtkWebWindow(std::shared_ptr<platform::WindowEvents> events, GtkEventLoop& loop);

  // What the page's left-button presses and mouse moves ask of an undecorated window.
  void handle_pointer_message(bool press);
  void run_menu_command(MenuCommand command);

 private:
  Result<Unit> build(const PreparedWindow& prepared, WebContexts& contexts);
  Result<Unit> build_web_view(const PreparedWindow& prepared, WebContexts& contexts);
  void apply_geometry(const WindowConfig& settings, int menu_height);

  // Window control helpers (gtk_window_control.cpp).
  int gdk_scale() const;
  // What the window adds around the web view inside its client area (the menu bar), logical.
  std::pair<int, int> chrome_size() const;
  void apply_size_limits();
  void apply_cursor();

  // Window events and file drop (gtk_window_events.cpp, gtk_file_drop.cpp).
  void connect_window_events();
  void disconnect_window_events();
  void enable_file_drop();
  static void on_view_size_allocate(GtkWidget* widget, GdkRectangle* allocation, gpointer self);
  static gboolean on_configure(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_focus_change(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_scale_factor(GObject* object, GParamSpec* pspec, gpointer self);
  static void on_theme_setting(GObject* object, GParamSpec* pspec, gpointer self);
  static gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time, gpointer self);
  static void on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer self);
  static gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time, gpointer self);
  static void on_drag_data(GtkWidget* widget, GdkDragContext* context, int x, int y, GtkSelectionData* data,
                           guint info, guint time, gpointer self);
  static gboolean on_drag_cancel_check(gpointer self);

  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_destroy(GtkWidget* widget, gpointer self);
  static gboolean on_focus_in(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_script_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  void request_new_window(WebKitNavigationAction* action);
  static void on_menu_item(GtkMenuItem* item, gpointer self);

  std::shared_ptr<platform::WindowEvents> events_;
  GtkEventLoop& loop_;
  bool destroyed_ = false;
  bool resize_cursor_shown_ = false;
  // Limits the page set, in logical pixels of the web view.
  std::optional<std::pair<int, int>> min_size_, max_size_;
  platform::CursorIcon cursor_icon_ = platform::CursorIcon::Default;
  bool cursor_visible_ = true;
  bool cursor_grabbed_ = false;
  // Last values sent to pages, so an unchanged geometry is not announced again.
  std::optional<platform::PhysicalSize> sent_size_;
  std::optional<platform::PhysicalPosition> sent_position_;
  std::optional<Theme> sent_theme_;
  // The drag over the web view, while host drop handling is on.
  bool drag_inside_ = false;
  bool drag_dropping_ = false;
  bool drag_data_requested_ = false;
  guint drag_cancel_source_ = 0;
  std::vector<std::string> drag_paths_;
  GObjectPtr<GtkWindow> window_;
  GObjectPtr<WebKitUserContentManager> content_;
  GObjectPtr<WebKitWebView> view_;
};

}  // namespace quillory::gtk
