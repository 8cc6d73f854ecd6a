/*
 * Keeps the origin of each web view's current document as object data on the view, and refreshes
 * it on every committed load. follow_document_origin connects the load signal. on_load_changed
 * stores a new string, and GLib deletes the previous one through the destroy function.
 * document_origin returns a copy of the stored string.
 */
#include "platform/gtk/document_origin.hpp"

#include "host/window_preparation.hpp"

namespace quillory::gtk {
namespace {

constexpr char kDocumentOriginKey[] = "quillory-document-origin";

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  // Setting the data again under the same key makes GLib call the destroy function on the previous
  // string.
  g_object_set_data_full(G_OBJECT(view), kDocumentOriginKey, new std::string(page_origin(uri == nullptr ? "" : uri)),
                         [](gpointer text) { delete static_cast<std::string*>(text); });
}

}  // namespace

void follow_document_origin(WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(&on_load_changed), nullptr);
}

std::string document_origin(WebKitWebView* view) {
  const auto* origin = static_cast<const std::string*>(g_object_get_data(G_OBJECT(view), kDocumentOriginKey));
  return origin == nullptr ? std::string() : *origin;
}

}  // namespace quillory::gtk
