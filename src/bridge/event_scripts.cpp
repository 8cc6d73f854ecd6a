/*
 * Generates the page half of events as script text. Two random names, drawn once per process, are
 * shared by the registration, removal and emission scripts and by the delivery function, so that
 * all of them address the same listener table and delivery function.
 */
#include "bridge/event_scripts.hpp"

#include <random>

#include "json/write.hpp"

namespace quillory::events {

std::string random_uuid_v4() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uint64_t high = generator(), low = generator();
  // Sets bits 12 to 15 of the high word to 4; those bits print as digit 12, the first digit of the
  // third group.
  high = (high & 0xffffffffffff0fffULL) | 0x0000000000004000ULL;  // version 4
  // Forces the top two bits of the low word to 10, so digit 16 is always 8, 9, a or b.
  low = (low & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;    // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 32; ++i) {
    // Hyphens before digits 8, 12, 16 and 20 give the 8-4-4-4-12 layout of 36 characters.
    if (i == 8 || i == 12 || i == 16 || i == 20) out.push_back('-');
    const std::uint64_t word = i < 16 ? high : low;
    out.push_back(kHex[(word >> (60 - 4 * (i % 16))) & 0xf]);
  }
  return out;
}

const PageNames& page_names() {
  static const PageNames names{random_uuid_v4(), random_uuid_v4()};
  return names;
}

std::string delivery_function_script() {
  const auto& names = page_names();
  // Defined with only a value, the property can be neither overwritten nor deleted by the page.
  // Listeners run from the last registered to the first, and each call sets eventData.id to that
  // listener's id.
  return "Object.defineProperty(window, '" + names.delivery + "', {\n"
         "  value: function (eventData) {\n"
         "    const table = window['" + names.listeners + "'];\n"
         "    const listeners = (table && table[eventData.event]) || [];\n"
         "    for (let i = listeners.length - 1; i >= 0; i--) {\n"
         "      const listener = listeners[i];\n"
         "      if (listener.windowLabel === null || listener.windowLabel === eventData.windowLabel) {\n"
         "        eventData.id = listener.id;\n"
         "        listener.handler(eventData);\n"
         "      }\n"
         "    }\n"
         "  }\n"
         "});\n";
}

std::string listener_registration_script(std::string_view event_expression, std::string_view listener_id,
                                         const std::optional<std::string>& window_label,
                                         std::string_view handler_expression) {
  const std::string table = "window['" + page_names().listeners + "']";
  const std::string label = window_label ? "'" + *window_label + "'" : "null";
  std::string out;
  // The table and each event's list are created only when absent, so repeated registrations append
  // to the same list.
  out += "if (" + table + " === void 0) {\n";
  out += "      Object.defineProperty(window, '" + page_names().listeners + "', { value: Object.create(null) });\n";
  out += "    }\n";
  out += "    if (" + table + "[" + std::string(event_expression) + "] === void 0) {\n";
  out += "      Object.defineProperty(" + table + ", " + std::string(event_expression) + ", { value: [] });\n";
  out += "    }\n";
  out += "    " + table + "[" + std::string(event_expression) + "].push({\n";
  out += "      id: " + std::string(listener_id) + ",\n";
  out += "      windowLabel: " + label + ",\n";
  out += "      handler: " + std::string(handler_expression) + "\n";
  out += "    });\n  ";
  return out;
}

std::string listener_removal_script(std::string_view event_name, std::uint64_t listener_id) {
  const std::string table = "window['" + page_names().listeners + "']";
  const std::string id = std::to_string(listener_id);
  // A missing table or list makes this do nothing, and only the first record with a strictly equal
  // id is spliced out.
  return "(function () {\n"
         "  const listeners = (" + table + " || {})['" + std::string(event_name) + "'];\n"
         "  if (listeners) {\n"
         "    const index = listeners.findIndex(function (e) { return e.id === " + id + "; });\n"
         "    if (index > -1) {\n"
         "      " + table + "['" + std::string(event_name) + "'].splice(index, 1);\n"
         "    }\n"
         "  }\n"
         "})()";
}

std::string emission_script(std::string_view event_name, const std::optional<std::string>& source_label,
                            std::string_view payload_json) {
  // The event name and label are quoted as JSON strings, while the payload is inserted unchanged,
  // so it must already be valid JSON text.
  return "window['" + page_names().delivery + "']({event: " + json::quote(event_name) +
         ", windowLabel: " + (source_label ? json::quote(*source_label) : std::string("null")) +
         ", payload: " + std::string(payload_json) + "})";
}

}  // namespace quillory::events
