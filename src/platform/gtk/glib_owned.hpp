#pragma once
// Owners for GLib allocations that are not GObjects: strings and string vectors that GLib hands
// over, errors and byte buffers. Each frees with GLib's own function when it goes.
#include <glib.h>

#include <memory>

namespace quillory::gtk {

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
struct GStrvDeleter {
  void operator()(gchar** strings) const { g_strfreev(strings); }
};
struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GVariantDeleter {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
struct GBytesDeleter {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};

using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using GStrvPtr = std::unique_ptr<gchar*, GStrvDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GVariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

}  // namespace quillory::gtk
