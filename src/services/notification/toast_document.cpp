/*
 * Builds the XML text of a Windows toast from a title, a body and a binding template.
 * toast_template picks the template from the system's major version, escape_toast_text makes the
 * title and body fit for element content, and toast_document joins nine indented lines around
 * them.
 */
#include "services/notification/toast_document.hpp"

#include <array>

namespace quillory {

std::string_view toast_template(unsigned system_major_version, bool has_image) {
  // For example, version 10 gives "ToastGeneric", and version 6 with an image gives
  // "ToastImageAndText04".
  if (system_major_version >= 7) return "ToastGeneric";
  return has_image ? "ToastImageAndText04" : "ToastText04";
}

std::string escape_toast_text(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      case '\n': escaped += "&#xA;"; break;
      case '\r': escaped += "&#xD;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string toast_document(const ToastContent& content) {
  const std::string duration = "duration=\"short\"";
  // scenario and images stay empty, so the first line reads <toast duration="short" > and the
  // fourth line holds only 24 blanks.
  const std::string scenario;
  const std::string images;
  const std::string audio = "<audio silent=\"true\" />";
  const auto blanks = [](std::size_t count) { return std::string(count, ' '); };
  // The title and body are escaped here. Text 2 is always written empty, between them.
  const std::string texts = "<text id=\"1\">" + escape_toast_text(content.title) + "</text>" +
                            "<text id=\"2\"></text>" + "<text id=\"3\">" +
                            escape_toast_text(content.body) + "</text>";
  const std::array<std::string, 9> lines = {
      "<toast " + duration + " " + scenario + ">",
      blanks(20) + "<visual>",
      blanks(24) + "<binding template=\"" + std::string(content.binding_template) + "\">",
      blanks(24) + images,
      blanks(24) + texts,
      blanks(24) + "</binding>",
      blanks(20) + "</visual>",
      blanks(20) + audio,
      blanks(16) + "</toast>",
  };
  // Each further line is preceded by a line feed, so nine lines give eight line feeds and none at
  // the end.
  std::string document = lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) document.append("\n").append(lines[i]);
  return document;
}

}  // namespace quillory
