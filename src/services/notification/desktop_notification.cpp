/*
 * Makes page-supplied text and icon names fit for the desktop notification service. Body text has
 * its markup characters escaped, and the icon is kept only when it is a plain icon-theme name.
 */
#include "services/notification/desktop_notification.hpp"

#include <algorithm>

namespace quillory {

std::string escape_notification_body(std::string_view body) {
  std::string escaped;
  escaped.reserve(body.size());
  for (char c : body) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string notification_icon_name(std::string_view page_icon) {
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  };
  // ".." and names starting with "." would read as paths to some services.
  if (page_icon.empty() || page_icon.front() == '.' ||
      !std::all_of(page_icon.begin(), page_icon.end(), allowed)) {
    // An empty result means no icon: for example "dir/x.png" fails at the "/" and ".hidden" fails
    // at its leading dot.
    return {};
  }
  return std::string(page_icon);
}

}  // namespace quillory
