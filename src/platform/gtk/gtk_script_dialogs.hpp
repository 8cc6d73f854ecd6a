#pragma once
// The engine's own alert and confirm boxes (from frames and pages that keep the browser's
// functions) as the program's message boxes, titled with the program's name.
#include <webkit2/webkit2.h>

namespace quillory::gtk {

// UI thread. Handles the web view's alert and confirm boxes from now on; prompts and the
// leave-page question keep the engine's own.
void show_script_dialogs_as_message_boxes(WebKitWebView* view);

}  // namespace quillory::gtk
