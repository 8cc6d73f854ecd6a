#pragma once
// Texts for the freedesktop notification service.
#include <string>
#include <string_view>

namespace quillory {

// Escapes the characters that the service's body markup gives a meaning to: "&", "<", ">".
std::string escape_notification_body(std::string_view body);

// The page's `icon` as the service's app_icon: kept only when it is an icon-theme name
// (letters, digits, "-", "_", "."); anything else (a URL, a path) becomes empty, so a page
// cannot make the desktop read local files or reach addresses on its behalf.
std::string notification_icon_name(std::string_view page_icon);

}  // namespace quillory
