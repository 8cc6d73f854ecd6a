#pragma once
// The desktop's facilities for the host on GTK: dialogs, the clipboard, notifications and the
// registry of system-wide shortcuts with its hot keys.
#include <memory>
#include <string>

#include "host/desktop_services.hpp"
#include "platform/gtk/entry.hpp"
#include "platform/gtk/gtk_dialogs.hpp"
#include "platform/gtk/toolkit_clipboard.hpp"
#include "services/shortcut/shortcut_registry.hpp"

namespace quillory::gtk {

class GtkDesktop {
 public:
  // UI thread, after GTK is initialised. `product_name` titles the engine's own alert boxes.
  GtkDesktop(const std::string& product_name, SystemServices services);
  // UI thread. Releases every hot key still grabbed.
  ~GtkDesktop();
  GtkDesktop(const GtkDesktop&) = delete;
  GtkDesktop& operator=(const GtkDesktop&) = delete;

  // For as long as this object lives.
  DesktopServices services();

 private:
  GtkDialogs dialogs_;
  ToolkitClipboard clipboard_;
  std::shared_ptr<platform::Notifier> notifier_;
  std::unique_ptr<HotKeyBackend> hot_keys_;
  // Made after the hot keys, which report presses to it, and gone before them.
  std::unique_ptr<ShortcutRegistry> shortcuts_;
};

}  // namespace quillory::gtk
