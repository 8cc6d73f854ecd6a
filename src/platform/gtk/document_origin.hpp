#pragma once
// Which origin the document in a web view has, as the host sees it on the UI thread. It changes
// when a load is committed, not when one starts: until then the old document is still the one
// that runs scripts and asks for resources.
#include <webkit2/webkit2.h>

#include <string>

namespace quillory::gtk {

// UI thread. Starts following the loads of `view`; call before it loads anything.
void follow_document_origin(WebKitWebView* view);
// UI thread. The origin of the document `view` shows, in the form of a window origin (see
// `page_origin`); empty before its first document.
std::string document_origin(WebKitWebView* view);

}  // namespace quillory::gtk
