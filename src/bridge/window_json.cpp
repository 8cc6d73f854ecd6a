/*
 * Writes window types as compact JSON text by string concatenation. monitor and monitors share
 * append_monitor, which nests the size and position forms, and scale_change combines number with
 * size.
 */
#include "bridge/window_json.hpp"

#include "json/write.hpp"

namespace quillory::window_json {
namespace {

void append_monitor(std::string& out, const platform::Monitor& monitor) {
  out += "{\"name\":";
  // An unnamed monitor gets "name":null instead of leaving out the key.
  if (monitor.name) {
    json::append_string(out, *monitor.name);
  } else {
    out += "null";
  }
  out += ",\"size\":" + size(monitor.size) + ",\"position\":" + position(monitor.position) + ",\"scaleFactor\":";
  json::append_number(out, monitor.scale_factor);
  out += "}";
}

}  // namespace

std::string size(const platform::PhysicalSize& size) {
  // Each field is formatted with std::to_string and written unquoted.
  return "{\"width\":" + std::to_string(size.width) + ",\"height\":" + std::to_string(size.height) + "}";
}

std::string position(const platform::PhysicalPosition& position) {
  return "{\"x\":" + std::to_string(position.x) + ",\"y\":" + std::to_string(position.y) + "}";
}

std::string monitor(const std::optional<platform::Monitor>& monitor) {
  if (!monitor) return "null";
  std::string out;
  append_monitor(out, *monitor);
  return out;
}

std::string monitors(const std::vector<platform::Monitor>& monitors) {
  std::string out = "[";
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    // A comma goes before every element but the first, and an empty list gives [].
    if (i) out += ",";
    append_monitor(out, monitors[i]);
  }
  return out + "]";
}

// Any theme other than Dark is written as "light".
std::string theme(Theme theme) { return theme == Theme::Dark ? "\"dark\"" : "\"light\""; }

std::string number(double value) {
  std::string out;
  json::append_number(out, value);  // a value that is not finite is written as null
  return out;
}

std::string boolean(bool value) { return value ? "true" : "false"; }

std::string scale_change(double scale_factor, const platform::PhysicalSize& inner_size) {
  return "{\"scaleFactor\":" + number(scale_factor) + ",\"size\":" + size(inner_size) + "}";
}

}  // namespace quillory::window_json
