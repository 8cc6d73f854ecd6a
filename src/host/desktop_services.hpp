#pragma once
// The desktop's own facilities that modules reach, made by the platform entry for the life of
// the host.
#include "platform/api/clipboard.hpp"
#include "platform/api/dialogs.hpp"
#include "platform/api/notifier.hpp"
#include "services/shortcut/shortcut_registry.hpp"

namespace quillory {

struct DesktopServices {
  platform::Dialogs& dialogs;      // UI thread
  platform::Clipboard& clipboard;  // UI thread
  platform::Notifier& notifier;    // any thread
  ShortcutRegistry& shortcuts;     // UI thread
};

}  // namespace quillory
