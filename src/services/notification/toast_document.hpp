#pragma once
// The XML document of a Windows toast notification: title, an empty second line and the body,
// short duration, no sound, no image.
#include <string>
#include <string_view>

namespace quillory {

struct ToastContent {
  std::string_view title;
  std::string_view body;  // empty when the page gave none
  std::string_view binding_template;
};

// "ToastGeneric" from Windows major version 7 on; before it "ToastImageAndText04" with an
// image and "ToastText04" without.
std::string_view toast_template(unsigned system_major_version, bool has_image);

// Escapes & < > " ' and line breaks as XML character references; other characters stay.
std::string escape_toast_text(std::string_view text);

// The nine lines of the toast document, joined by line feeds, with no line feed at the end.
std::string toast_document(const ToastContent& content);

}  // namespace quillory
