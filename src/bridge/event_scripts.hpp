#pragma once
// The page half of events as script texts: the listener table and delivery function, whose
// page-global names are drawn afresh at every start, and the scripts that add and remove
// listeners and deliver one event.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillory::events {

struct PageNames {
  std::string listeners;  // window[listeners]: event name -> listener records
  std::string delivery;   // window[delivery](eventData)
};

// Any thread. Two version-4 UUIDs drawn once per process.
const PageNames& page_names();
// A fresh version-4 UUID in its lower-case text form.
std::string random_uuid_v4();

// Defines the delivery function; part of the main bridge script.
std::string delivery_function_script();

// Adds a listener record. `event_expression` and `handler_expression` are script expressions
// inserted unchanged; `window_label` is quoted, or null when absent.
std::string listener_registration_script(std::string_view event_expression, std::string_view listener_id,
                                         const std::optional<std::string>& window_label,
                                         std::string_view handler_expression);

// Removes the first listener record with `listener_id` from `event_name`'s list.
std::string listener_removal_script(std::string_view event_name, std::uint64_t listener_id);

// Delivers one event to a page. `payload_json` is compact JSON text.
std::string emission_script(std::string_view event_name, const std::optional<std::string>& source_label,
                            std::string_view payload_json);

}  // namespace quillory::events
