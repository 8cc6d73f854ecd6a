#pragma once
// The web contexts of the process, one per data folder, so that windows sharing a folder share
// cookies, storage, cache and web processes.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>
#include <optional>

#include "platform/gtk/g_object_ptr.hpp"

namespace quillory::gtk {

class WebContexts {
 public:
  // UI thread. The context keeping its data in `folder`, which exists; WebKit's default
  // context when no folder could be named.
  WebKitWebContext* for_folder(const std::optional<std::filesystem::path>& folder);

 private:
  std::map<std::filesystem::path, GObjectPtr<WebKitWebContext>> contexts_;
};

}  // namespace quillory::gtk
