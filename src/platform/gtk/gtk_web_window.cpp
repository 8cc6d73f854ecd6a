#include "platform/gtk/glib_owned.hpp"
#include "platform/gtk/gtk_web_window.hpp"

#include <memory>

#include <cmath>
#include <optional>

#include "platform/gtk/channel_script.hpp"
#include "platform/gtk/g_object_ptr.hpp"
#include "platform/gtk/gtk_message_reply.hpp"
#include "platform/gtk/gtk_script_dialogs.hpp"
#include "platform/gtk/uri_schemes_gtk.hpp"

namespace quillory::gtk {
namespace {

constexpr std::string_view kLeftMouseDown = "__WEBVIEW_LEFT_MOUSE_DOWN__";
constexpr std::string_view kMouseMove = "__WEBVIEW_MOUSE_MOVE__";

// The whole text with its length: a NUL inside a message is part of it, not its end.
std::string_view bytes_view(GBytes* bytes) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return data == nullptr ? std::string_view() : std::string_view(data, size);
}

int whole_pixels(double logical) { return static_cast<int>(std::lround(logical)); }

void add_script(WebKitUserContentManager* content, const std::string& source, const char* world) {
  // Every frame, before any script of the document itself; the scripts tell documents of other
  // origins apart by themselves.
  auto script = world == nullptr
                    ? webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
                    : webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr,
                                                       nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);  // the content manager keeps its own reference
}

GObjectPtr<GdkPixbuf> icon_pixbuf(const WindowIcon& icon) {
  const GBytesPtr bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
  return adopt_object(
      gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4));
}

}  // namespace

GtkWebWindow::GtkWebWindow(std::shared_ptr<platform::WindowEvents> events, GtkEventLoop& loop)
    : events_(std::move(events)), loop_(loop) {}

Result<std::unique_ptr<GtkWebWindow>> GtkWebWindow::create(const PreparedWindow& prepared,
                                                           std::shared_ptr<platform::WindowEvents> events,
                                                           GtkEventLoop& loop, WebContexts& contexts) {
  std::unique_ptr<GtkWebWindow> window(new GtkWebWindow(std::move(events), loop));
  if (auto built = window->build(prepared, contexts); !built) return std::move(built).error();
  return window;
}

GtkWebWindow::~GtkWebWindow() {
  file_drop_.reset();
  signals_.reset();
  if (content_) g_signal_handlers_disconnect_by_data(content_.get(), this);
  if (view_) g_signal_handlers_disconnect_by_data(view_.get(), this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    // A window that never got as far as its host goes without being announced.
    if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
  }
}

Result<Unit> GtkWebWindow::build(const PreparedWindow& prepared, WebContexts& contexts) {
  const WindowConfig& settings = prepared.settings;
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (widget == nullptr) return Error(ErrorKind::CreateWindow);
  window_ = retain_object(GTK_WINDOW(widget));
  GtkWindow* window = window_.get();

  gtk_window_set_title(window, settings.title.c_str());
  gtk_window_set_resizable(window, settings.resizable);
  gtk_window_set_decorated(window, settings.decorations);
  gtk_window_set_keep_above(window, settings.alwaysOnTop);
  gtk_window_set_skip_taskbar_hint(window, settings.skipTaskbar);
  if (settings.transparent) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) {
      gtk_widget_set_visual(widget, visual);
    }
    gtk_widget_set_app_paintable(widget, TRUE);
  }
  if (settings.theme) {
    // GTK keeps one preference for the whole process; the last window to ask for a theme sets it.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 *settings.theme == Theme::Dark ? TRUE : FALSE, nullptr);
  }
  auto icon = icon_pixbuf(prepared.icon);
  if (!icon) return Error(ErrorKind::InvalidIcon, "the icon's pixels cannot make an image");
  gtk_window_set_icon(window, icon.get());

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  int menu_height = 0;
  if (prepared.application_menu) {
    GtkWidget* menu = build_application_menu(&GtkWebWindow::on_menu_item, this);
    gtk_box_pack_start(GTK_BOX(box), menu, FALSE, FALSE, 0);
    gtk_widget_show_all(menu);
    gtk_widget_get_preferred_height(menu, nullptr, &menu_height);
  }

  if (auto view = build_web_view(prepared, contexts); !view) return std::move(view).error();
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view_.get()), TRUE, TRUE, 0);
  apply_geometry(settings, menu_height);

  g_signal_connect(window, "delete-event", G_CALLBACK(&GtkWebWindow::on_delete), this);
  g_signal_connect(window, "destroy", G_CALLBACK(&GtkWebWindow::on_destroy), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(&GtkWebWindow::on_focus_in), this);
  control_ = std::make_unique<GtkWindowControl>(window, view_.get());
  signals_ = std::make_unique<GtkWindowSignals>(window, view_.get(), *events_, *control_);
  if (settings.fileDropEnabled) file_drop_ = std::make_unique<GtkFileDrop>(view_.get(), *events_);

  webkit_web_view_load_uri(view_.get(), prepared.url.c_str());
  gtk_widget_show_all(box);
  if (settings.visible) gtk_widget_show(widget);
  gtk_widget_grab_focus(GTK_WIDGET(view_.get()));
  return Unit{};
}

Result<Unit> GtkWebWindow::build_web_view(const PreparedWindow& prepared, WebContexts& contexts) {
  content_ = adopt_object(webkit_user_content_manager_new());
  const auto settings = adopt_object(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                            contexts.for_folder(prepared.data_folder), "user-content-manager",
                                            content_.get(), "settings", settings.get(), nullptr));
  if (view == nullptr) return Error::other("failed to create webview: WebKit made no web view");
  view_ = retain_object(WEBKIT_WEB_VIEW(view));
  show_script_dialogs_as_message_boxes(view_.get());
  if (prepared.settings.transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_.get(), &clear);
  }

  // The channel comes first, then the bridge's own scripts, in the order they were built.
  const ChannelNames& names = channel_names();
  add_script(content_.get(), channel_world_script(), names.world.c_str());
  add_script(content_.get(), channel_page_script(), nullptr);
  for (const auto& script : prepared.page_scripts) add_script(content_.get(), script, nullptr);
  origin_ = prepared.origin;
  // Only local windows reach the "bridge" and "asset" schemes.
  if (prepared.local) enable_uri_schemes(view_.get(), prepared.origin, loop_, prepared.asset_permits);

  // A page never gets a second web view of its own: new-window requests go to the host, from
  // links with a target (a policy decision) and from window.open (a web view to create).
  g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkWebWindow::on_decide_policy), this);
  g_signal_connect(view, "create", G_CALLBACK(&GtkWebWindow::on_create), this);

  // Requests are answered through the replies to their own messages.
  const std::string signal = "script-message-with-reply-received::" + names.handler;
  g_signal_connect(content_.get(), signal.c_str(), G_CALLBACK(&GtkWebWindow::on_script_message), this);
  g_signal_connect(view_.get(), "load-changed", G_CALLBACK(&GtkWebWindow::on_load_changed), this);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), names.handler.c_str(),
                                                                             names.world.c_str())) {
    return Error::other("failed to create webview: the message handler cannot be registered");
  }
  return Unit{};
}

void GtkWebWindow::apply_geometry(const WindowConfig& settings, int menu_height) {
  GtkWindow* window = window_.get();
  const int width = whole_pixels(settings.width);
  const int height = whole_pixels(settings.height);
  // The sizes are the web view's; the menu bar sits on top of it.
  gtk_window_set_default_size(window, width, height + menu_height);
  if (!settings.resizable) gtk_widget_set_size_request(GTK_WIDGET(view_.get()), width, height);

  GdkGeometry limits{};
  int hints = 0;
  if (settings.minWidth && settings.minHeight) {
    limits.min_width = whole_pixels(*settings.minWidth);
    limits.min_height = whole_pixels(*settings.minHeight) + menu_height;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (settings.maxWidth && settings.maxHeight) {
    limits.max_width = whole_pixels(*settings.maxWidth);
    limits.max_height = whole_pixels(*settings.maxHeight) + menu_height;
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) gtk_window_set_geometry_hints(window, nullptr, &limits, static_cast<GdkWindowHints>(hints));

  if (settings.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  } else if (settings.x && settings.y) {
    gtk_window_move(window, whole_pixels(*settings.x), whole_pixels(*settings.y));
  }
  if (settings.maximized) gtk_window_maximize(window);
  if (settings.fullscreen) gtk_window_fullscreen(window);
}

void GtkWebWindow::evaluate_script(const std::string& script) {
  if (destroyed_ || !view_) return;
  // Answers and events are meant for the document that asked. Once the page has gone to another
  // site they would hand it what it never asked for, so the page checks its document's origin
  // as the script runs: what the host knows here of the loaded document trails the web process.
  // A reload, or another page of the same origin, still runs them.
  // A reply already sent can reach the page after this script, so the page holds the script
  // back until it has handed over every reply sent before it.
  const std::string_view replies_sent = replies_sent_->empty() ? std::string_view() : replies_sent_->json();
  const std::string guarded = guarded_script(origin_, replies_sent, script);
  webkit_web_view_evaluate_javascript(view_.get(), guarded.data(), static_cast<gssize>(guarded.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void GtkWebWindow::evaluate_script_in_frame(const std::string& script, std::string_view frame) {
  // WebKit evaluates in the top document only; from there the script reaches the frame.
  evaluate_script(frame_script(frame, script));
}

void GtkWebWindow::run_menu_command(MenuCommand command) {
  GtkWindow* window = window_.get();
  switch (command) {
    case MenuCommand::CloseWindow: gtk_window_close(window); break;
    case MenuCommand::Quit: loop_.quit(); break;
    case MenuCommand::Cut: webkit_web_view_execute_editing_command(view_.get(), WEBKIT_EDITING_COMMAND_CUT); break;
    case MenuCommand::Copy: webkit_web_view_execute_editing_command(view_.get(), WEBKIT_EDITING_COMMAND_COPY); break;
    case MenuCommand::Paste: webkit_web_view_execute_editing_command(view_.get(), WEBKIT_EDITING_COMMAND_PASTE); break;
    case MenuCommand::SelectAll:
      webkit_web_view_execute_editing_command(view_.get(), WEBKIT_EDITING_COMMAND_SELECT_ALL);
      break;
    case MenuCommand::Hide: gtk_widget_hide(GTK_WIDGET(window)); break;
    case MenuCommand::Minimize: gtk_window_iconify(window); break;
  }
}

gboolean GtkWebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* owner = static_cast<GtkWebWindow*>(self);
  // TRUE keeps the window; FALSE lets GTK destroy it.
  return owner->events_->on_close_requested() ? FALSE : TRUE;
}

void GtkWebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* owner = static_cast<GtkWebWindow*>(self);
  if (owner->destroyed_) return;
  owner->destroyed_ = true;
  if (owner->control_) owner->control_->mark_destroyed();
  if (owner->signals_) owner->signals_->mark_destroyed();
  owner->events_->on_destroyed();
}

gboolean GtkWebWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  auto* owner = static_cast<GtkWebWindow*>(self);
  gtk_widget_grab_focus(GTK_WIDGET(owner->view_.get()));
  return FALSE;
}

gboolean GtkWebWindow::on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                         gpointer self) {
  // Messages left without an answer get the engine's own empty reply when the signal is over.
  auto* owner = static_cast<GtkWebWindow*>(self);
  if (owner->destroyed_) return TRUE;
  // The sending script puts the origin of its document, the frame marker and the document's key
  // first, each on a line of its own, then the text. A long text comes apart, as the second of
  // two strings, so that the page never copies it into one joined with the lines before it.
  GBytesPtr head_bytes;
  GBytesPtr text_bytes;
  if (jsc_value_is_string(value)) {
    head_bytes.reset(jsc_value_to_string_as_bytes(value));
  } else if (jsc_value_is_array(value)) {
    const auto head = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property_at_index(value, 0));
    const auto long_text = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property_at_index(value, 1));
    if (!jsc_value_is_string(head.get()) || !jsc_value_is_string(long_text.get())) return TRUE;
    head_bytes.reset(jsc_value_to_string_as_bytes(head.get()));
    text_bytes.reset(jsc_value_to_string_as_bytes(long_text.get()));
    if (!text_bytes) return TRUE;
  }
  if (!head_bytes) return TRUE;
  std::string_view fields[3];
  std::string_view rest = bytes_view(head_bytes.get());
  for (auto& field : fields) {
    const auto end = rest.find('\n');
    if (end == std::string_view::npos) return TRUE;
    field = rest.substr(0, end);
    rest.remove_prefix(end + 1);
  }
  if (text_bytes && !rest.empty()) return TRUE;
  const auto [origin, frame, document] = fields;
  const std::string_view text = text_bytes ? bytes_view(text_bytes.get()) : rest;
  if (text == kLeftMouseDown || text == kMouseMove) {
    if (owner->control_) owner->control_->handle_pointer_message(text == kLeftMouseDown);
    return TRUE;
  }
  owner->events_->on_web_message(
      origin, frame, text,
      std::make_unique<GtkMessageReply>(reply, jsc_value_get_context(value), owner->top_documents_,
                                        frame.empty() ? owner->replies_sent_ : nullptr, document));
  return TRUE;
}

void GtkWebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_COMMITTED) ++*static_cast<GtkWebWindow*>(self)->top_documents_;
}

gboolean GtkWebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  static_cast<GtkWebWindow*>(self)->request_new_window(action);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* GtkWebWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  static_cast<GtkWebWindow*>(self)->request_new_window(action);
  return nullptr;
}

void GtkWebWindow::request_new_window(WebKitNavigationAction* action) {
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (destroyed_ || uri == nullptr || *uri == '\0') return;
  events_->on_new_window_requested(uri);
}

void GtkWebWindow::on_menu_item(GtkMenuItem* item, gpointer self) {
  static_cast<GtkWebWindow*>(self)->run_menu_command(menu_command(item));
}

}  // namespace quillory::gtk
