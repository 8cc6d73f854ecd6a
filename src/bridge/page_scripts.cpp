/*
 * Builds the three scripts for a local window's web view by filling embedded template texts with
 * configuration values and window labels. fill_template substitutes placeholders slot by slot.
 * main_bridge_script nests the filled pattern template, the listen snippet and the delivery
 * function into the bridge template. build_page_scripts adds the metadata script and fixes the
 * order.
 */
#include "bridge/page_scripts.hpp"

#include <algorithm>

#include "bridge/answer.hpp"
#include "bridge/event_scripts.hpp"
#include "json/write.hpp"

namespace quillory::resources {
extern const std::string_view script_post_message;
extern const std::string_view script_window_metadata;
extern const std::string_view script_main_bridge;
extern const std::string_view script_pattern;
extern const std::string_view script_ipc;
extern const std::string_view script_core;
}  // namespace quillory::resources

namespace quillory {
namespace {

using Kind = TemplateSlot::Kind;

std::string json_array(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    // Each label is written as an escaped JSON string, so the labels main and b give ["main","b"].
    json::append_string(out, texts[i]);
  }
  return out + "]";
}

std::string main_bridge_script(const BuiltinConfig& config) {
  // The pattern template is filled first and then passed as a Script slot, so it enters the bridge
  // template unchanged.
  const std::string pattern =
      fill_template(resources::script_pattern,
                    {{"pattern", Kind::Value, "{\"pattern\":" + json::quote(config.pattern) + "}"}});
  // Every call registers a new permanent callback and a listener for events from any window.
  const std::string listen = events::listener_registration_script(
      "eventName", "0", std::nullopt, "window['_' + window.__BRIDGE__.transformCallback(cb) ]");
  // Empty Script slots remove their placeholders outright, and freeze_prototype adds its statement
  // only when the flag is set.
  return fill_template(
      resources::script_main_bridge,
      {
          {"origin", Kind::Value, json::quote(config.app_origin())},
          {"freeze_prototype", Kind::Script, config.freeze_prototype ? "Object.freeze(Object.prototype)" : ""},
          {"shortcuts", Kind::Script, ""},
          {"pattern_script", Kind::Script, pattern},
          {"ipc_script", Kind::Script, std::string(resources::script_ipc)},
          // The page-global API object is not part of this program; with the flag off, as it is
          // built in, nothing is missing.
          {"bundle_script", Kind::Script, ""},
          {"listen_function", Kind::Script, listen},
          {"core_script", Kind::Script, std::string(resources::script_core)},
          {"event_delivery", Kind::Script, events::delivery_function_script()},
          {"plugin_initializers", Kind::Script, ""},
      });
}

}  // namespace

std::string fill_template(std::string_view text, const std::vector<TemplateSlot>& slots) {
  std::string out(text);
  // Slots apply in list order, so a placeholder that appears inside an earlier slot's replacement
  // is filled by a later slot.
  for (const auto& slot : slots) {
    const std::string placeholder = "__TEMPLATE_" + std::string(slot.name) + "__";
    const std::string replacement = slot.kind == Kind::Value ? json_parse_form(slot.text) : slot.text;
    // The search resumes after the inserted text, so a replacement that contains its own
    // placeholder is not expanded again, and the loop ends.
    for (std::size_t at = out.find(placeholder); at != std::string::npos;
         at = out.find(placeholder, at + replacement.size())) {
      out.replace(at, placeholder.size(), replacement);
    }
  }
  return out;
}

std::vector<std::string> metadata_labels(std::vector<std::string> existing_labels, const std::string& label) {
  // Example: existing ["main"] with label "main" stays ["main"], while with label "b" it becomes
  // ["main","b"].
  if (std::find(existing_labels.begin(), existing_labels.end(), label) == existing_labels.end()) {
    existing_labels.push_back(label);
  }
  return existing_labels;
}

std::vector<std::string> build_page_scripts(const std::string& label, const std::vector<std::string>& existing_labels,
                                            const BuiltinConfig& config) {
  // The metadata script carries its values as plain JSON literals, not in the JSON.parse form.
  const std::string metadata =
      fill_template(resources::script_window_metadata,
                    {{"windows", Kind::Script, json_array(metadata_labels(existing_labels, label))},
                     {"current_window", Kind::Script, json::quote(label)}});
  return {std::string(resources::script_post_message), metadata, main_bridge_script(config)};
}

}  // namespace quillory
