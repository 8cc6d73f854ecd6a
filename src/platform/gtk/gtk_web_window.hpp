#pragma once
// A GTK top-level window holding one WebKit web view. Created, used and destroyed on the UI
// thread.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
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
#include "platform/gtk/gtk_file_drop.hpp"
#include "platform/gtk/gtk_window_control.hpp"
#include "platform/gtk/gtk_window_events.hpp"
#include "platform/gtk/replies_sent.hpp"

namespace quillory::gtk {

// A top-level window holding one web view: it builds and owns the widgets, runs page scripts
// and passes close requests, destruction and page messages on. Window commands, native events
// and file drops are objects of their own, made once the widgets exist.
class GtkWebWindow : public platform::WebWindow {
 public:
  // Builds the window from `prepared`, starts loading its address and shows it when asked to.
  static Result<std::unique_ptr<GtkWebWindow>> create(const PreparedWindow& prepared,
                                                      std::shared_ptr<platform::WindowEvents> events,
                                                      GtkEventLoop& loop, WebContexts& contexts);
  ~GtkWebWindow() override;
  GtkWebWindow(const GtkWebWindow&) = delete;
  GtkWebWindow& operator=(const GtkWebWindow&) = delete;

  void evaluate_script(const std::string& script) override;
  void evaluate_script_in_frame(const std::string& script, std::string_view frame) override;
  platform::WindowControl* control() override { return control_.get(); }

  GtkWindow* gtk_window() const { return window_.get(); }
  WebKitWebView* web_view() const { return view_.get(); }
  // True once the native window is gone.
  bool destroyed() const { return destroyed_; }

 private:
  GtkWebWindow(std::shared_ptr<platform::WindowEvents> events, GtkEventLoop& loop);

  Result<Unit> build(const PreparedWindow& prepared, WebContexts& contexts);
  Result<Unit> build_web_view(const PreparedWindow& prepared, WebContexts& contexts);
  void apply_geometry(const WindowConfig& settings, int menu_height);
  void run_menu_command(MenuCommand command);

  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_destroy(GtkWidget* widget, gpointer self);
  static gboolean on_focus_in(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  void request_new_window(WebKitNavigationAction* action);
  static void on_menu_item(GtkMenuItem* item, gpointer self);

  std::shared_ptr<platform::WindowEvents> events_;
  GtkEventLoop& loop_;
  // The window origin: scripts run only in a document of this origin.
  std::string origin_;
  bool destroyed_ = false;
  // How many documents the top frame has committed: a reply reaches its document only while
  // this stays as it was when the message came.
  std::shared_ptr<std::uint64_t> top_documents_ = std::make_shared<std::uint64_t>(0);
  // The replies sent to the top documents, which the scripts run after them wait for.
  std::shared_ptr<RepliesSent> replies_sent_ = std::make_shared<RepliesSent>();
  GObjectPtr<GtkWindow> window_;
  GObjectPtr<WebKitUserContentManager> content_;
  GObjectPtr<WebKitWebView> view_;
  std::unique_ptr<GtkWindowControl> control_;
  std::unique_ptr<GtkWindowSignals> signals_;
  std::unique_ptr<GtkFileDrop> file_drop_;
};

}  // namespace quillory::gtk
