#include "platform/gtk/glib_owned.hpp"
#include "platform/gtk/uri_schemes_gtk.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <mutex>
#include <utility>

#include "host/schemes/bridge_scheme.hpp"
#include "base/percent_decode.hpp"
#include "host/schemes/scheme_message.hpp"
#include "core/task_pool.hpp"
#include "platform/gtk/document_origin.hpp"
#include "platform/gtk/g_object_ptr.hpp"
#include "base/unique_fd.hpp"

// A stream over one stretch of an open file. WebKit reads response bodies asynchronously, and
// GInputStream's default asynchronous read runs `read_fn` on a GIO worker thread, so a large
// file is streamed in pieces without ever blocking the UI thread.
struct QuilloryRegionStream {
  GInputStream parent_instance;
  quillory::UniqueFd* file;  // null once closed
  guint64 offset;
  guint64 remaining;
};
struct QuilloryRegionStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(QuilloryRegionStream, quillory_region_stream, G_TYPE_INPUT_STREAM)

namespace {

QuilloryRegionStream* as_region_stream(GInputStream* stream) {
  return G_TYPE_CHECK_INSTANCE_CAST(stream, quillory_region_stream_get_type(), QuilloryRegionStream);
}

gssize region_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                          GError** error) {
  QuilloryRegionStream* self = as_region_stream(stream);
  if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
  const gsize wanted = static_cast<gsize>(std::min<guint64>(count, self->remaining));
  if (wanted == 0) return 0;
  while (true) {
    if (self->file == nullptr) {
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CLOSED, "the stream is closed");
      return -1;
    }
    const ssize_t n = ::pread(self->file->get(), buffer, wanted, static_cast<off_t>(self->offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(code), g_strerror(code));
      return -1;
    }
    // The file shrank after the answer's length was announced; stopping short would pass for
    // a complete body.
    if (n == 0) {
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "the file ended before the announced length");
      return -1;
    }
    self->offset += static_cast<guint64>(n);
    self->remaining -= static_cast<guint64>(n);
    return n;
  }
}

void close_region_file(QuilloryRegionStream* self) { delete std::exchange(self->file, nullptr); }

gboolean region_stream_close(GInputStream* stream, GCancellable*, GError**) {
  close_region_file(as_region_stream(stream));
  return TRUE;
}

}  // namespace

static void quillory_region_stream_finalize(GObject* object) {
  close_region_file(as_region_stream(G_INPUT_STREAM(object)));
  G_OBJECT_CLASS(quillory_region_stream_parent_class)->finalize(object);
}

static void quillory_region_stream_class_init(QuilloryRegionStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = quillory_region_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = region_stream_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = region_stream_close;
}

static void quillory_region_stream_init(QuilloryRegionStream* self) {
  self->file = nullptr;
  self->offset = 0;
  self->remaining = 0;
}

namespace quillory::gtk {
namespace {

constexpr char kBridgeScheme[] = "bridge";
constexpr char kAssetScheme[] = "asset";
// Object data: the page origin on an allowed view, a marker on a context that has the schemes.
constexpr char kOriginKey[] = "quillory-scheme-origin";
constexpr char kRegisteredKey[] = "quillory-uri-schemes";

GQuark scheme_error_quark() { return g_quark_from_static_string("quillory-uri-scheme-error"); }

GObjectPtr<GInputStream> region_stream(schemes::FileRegion region) {
  auto stream = adopt_object(G_INPUT_STREAM(g_object_new(quillory_region_stream_get_type(), nullptr)));
  QuilloryRegionStream* self = as_region_stream(stream.get());
  self->file = new UniqueFd(std::move(region.file));
  self->offset = region.offset;
  self->remaining = region.length;
  return stream;
}

GObjectPtr<GInputStream> memory_stream(std::string bytes) {
  auto* owned = new std::string(std::move(bytes));
  const GBytesPtr data(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                                 [](gpointer text) { delete static_cast<std::string*>(text); }, owned));
  return adopt_object(g_memory_input_stream_new_from_bytes(data.get()));
}

void fail_request(WebKitURISchemeRequest* request, const std::string& text) {
  const GErrorPtr error(g_error_new_literal(scheme_error_quark(), 0, text.c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// UI thread.
void finish_request(WebKitURISchemeRequest* request, schemes::SchemeResult result) {
  if (!result.ok()) {
    fail_request(request, result.error().value());
    return;
  }
  schemes::SchemeResponse& response = result.value();
  const auto length = static_cast<gint64>(response.body_length());
  GObjectPtr<GInputStream> body;
  if (auto* bytes = std::get_if<std::string>(&response.body)) {
    body = memory_stream(std::move(*bytes));
  } else {
    body = region_stream(std::move(std::get<schemes::FileRegion>(response.body)));
  }

  auto answer = adopt_object(webkit_uri_scheme_response_new(body.get(), length));
  // The reason text is "OK" whatever the code.
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status), "OK");
  // The type goes both to WebKit, which decodes by it, and into the header block the page sees.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (response.mime_type) {
    webkit_uri_scheme_response_set_content_type(answer.get(), response.mime_type->c_str());
    soup_message_headers_append(headers, "Content-Type", response.mime_type->c_str());
  }
  for (const auto& [name, value] : response.headers) {
    if (schemes::is_valid_utf8(value)) soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

schemes::SchemeRequest neutral_request(WebKitURISchemeRequest* request) {
  schemes::SchemeRequest out;
  if (const char* uri = webkit_uri_scheme_request_get_uri(request)) out.uri = uri;
  if (const char* method = webkit_uri_scheme_request_get_http_method(request)) out.method = method;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) out.headers.emplace_back(name, value);
  }
  // Neither scheme reads a request body, so none is collected.
  return out;
}

// The window origin of the requesting view when it may use the schemes: a local window, while
// it shows a document of its own origin. A page it has gone on to learns nothing from them, not
// even which paths exist.
const std::string* allowed_origin(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (view == nullptr) return nullptr;
  const auto* origin = static_cast<const std::string*>(g_object_get_data(G_OBJECT(view), kOriginKey));
  if (origin == nullptr || document_origin(view) != *origin) return nullptr;
  return origin;
}

using SharedServices = std::shared_ptr<const UriSchemeServices>;

void on_bridge_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& services = *static_cast<SharedServices*>(data);
  const std::string* origin = allowed_origin(request);
  if (origin == nullptr) {
    fail_request(request, "the page of this view has no access to the bridge scheme");
    return;
  }
  static const schemes::EmbeddedAssets no_assets;
  const schemes::EmbeddedAssets& assets = services->assets ? *services->assets : no_assets;
  // The embedded files are in memory, so the answer is made right here.
  finish_request(request, schemes::serve_bridge(neutral_request(request), assets, *origin, std::cerr));
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  const SharedServices services = *static_cast<SharedServices*>(data);
  const std::string* origin = allowed_origin(request);
  if (origin == nullptr || services->loop == nullptr) {
    fail_request(request, "the page of this view has no access to the asset scheme");
    return;
  }
  // Opening and reading the file may block, so it happens on the task pool; the request is
  // finished back on the UI thread, which also drops the last reference to it.
  TaskPool::shared().spawn(
      [services, request = retain_object(request), asset = neutral_request(request), origin = *origin]() mutable {
        const schemes::AssetPermits deny_all = [](const std::filesystem::path&) { return false; };
        auto result = std::make_shared<schemes::SchemeResult>(
            schemes::serve_asset(asset, services->asset_permits ? services->asset_permits : deny_all, origin));
        services->loop->post([request = std::move(request), result] { finish_request(request.get(), std::move(*result)); });
      });
}

void delete_services(gpointer data) { delete static_cast<SharedServices*>(data); }

}  // namespace

void register_uri_schemes(WebKitWebContext* context, UriSchemeServices services) {
  GObject* object = G_OBJECT(context);
  if (g_object_get_data(object, kRegisteredKey) != nullptr) return;
  g_object_set_data(object, kRegisteredKey, GINT_TO_POINTER(1));

  const auto shared = std::make_shared<const UriSchemeServices>(std::move(services));
  webkit_web_context_register_uri_scheme(context, kBridgeScheme, &on_bridge_request, new SharedServices(shared),
                                         &delete_services);
  webkit_web_context_register_uri_scheme(context, kAssetScheme, &on_asset_request, new SharedServices(shared),
                                         &delete_services);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {kBridgeScheme, kAssetScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

void allow_uri_schemes(WebKitWebView* view, const std::string& origin) {
  follow_document_origin(view);
  g_object_set_data_full(G_OBJECT(view), kOriginKey, new std::string(origin),
                         [](gpointer text) { delete static_cast<std::string*>(text); });
}

void enable_uri_schemes(WebKitWebView* view, const std::string& origin, platform::EventLoop& loop,
                        schemes::AssetPermits asset_permits) {
  UriSchemeServices services;
  services.assets = std::make_shared<const schemes::EmbeddedAssets>();
  services.asset_permits = std::move(asset_permits);
  services.loop = &loop;
  register_uri_schemes(webkit_web_view_get_context(view), std::move(services));
  allow_uri_schemes(view, origin);
}

}  // namespace quillory::gtk
