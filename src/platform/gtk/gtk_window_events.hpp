#pragma once
// GTK's view of the desktop's theme, which window events and the window module report.
#include "platform/api/theme.hpp"

namespace quillory::gtk {

// UI thread. The desktop's theme as GTK's settings state it.
Theme gtk_current_theme();

}  // namespace quillory::gtk
