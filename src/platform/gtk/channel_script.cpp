/*
 * Produces the scripts for the channel between page and host, and the wrappers for the host's own
 * scripts, all tied to one set of random names. channel_names draws those names once per process.
 * The two channel scripts splice the names, JSON-quoted, into template resources. guarded_script
 * and frame_script use the same origin, order and frame keys, so that a wrapped script runs only
 * in the matching document or frame. Both wrappers work out their output size up front, so a large
 * script is copied only once.
 */
#include "platform/gtk/channel_script.hpp"

#include <utility>

#include "base/large_buffer.hpp"
#include "bridge/event_scripts.hpp"
#include "bridge/page_scripts.hpp"
#include "json/write.hpp"

namespace quillory::resources {
extern const std::string_view script_channel;
extern const std::string_view script_channel_world;
extern const std::string_view script_frame_call;
}  // namespace quillory::resources

namespace quillory::gtk {
namespace {

// Placeholders that stay in the frame-call template after fill_template has run. The frame slot
// must come after the script slot, because frame_script searches only the text that follows the
// script slot.
constexpr std::string_view kScriptSlot = "__TEMPLATE_script__";
constexpr std::string_view kFrameSlot = "__TEMPLATE_frame__";

}  // namespace

const ChannelNames& channel_names() {
  // A function-local static is initialised exactly once, even when several threads call this for
  // the first time together, which is what lets any thread call it. The eight values are assigned
  // in the field order of ChannelNames.
  static const ChannelNames names{"quillory-" + events::random_uuid_v4(), "quillory" + events::random_uuid_v4(),
                                  "quillory-" + events::random_uuid_v4(), "quillory-" + events::random_uuid_v4(),
                                  "quillory-" + events::random_uuid_v4(), "quillory-" + events::random_uuid_v4(),
                                  "quillory-" + events::random_uuid_v4(), "quillory-" + events::random_uuid_v4()};
  return names;
}

std::string channel_page_script() {
  const auto& names = channel_names();
  // The page's half gets the three event names and all three window keys, but neither the world
  // name nor the handler name.
  return fill_template(resources::script_channel,
                       {{"channel_event", TemplateSlot::Kind::Script, json::quote(names.event)},
                        {"head_event", TemplateSlot::Kind::Script, json::quote(names.head_event)},
                        {"answer_event", TemplateSlot::Kind::Script, json::quote(names.answer_event)},
                        {"frame_key", TemplateSlot::Kind::Script, json::quote(names.frame_key)},
                        {"origin_key", TemplateSlot::Kind::Script, json::quote(names.origin_key)},
                        {"order_key", TemplateSlot::Kind::Script, json::quote(names.order_key)}});
}

std::string channel_world_script() {
  const auto& names = channel_names();
  // The world's half gets the three event names and the handler name, but none of the window keys.
  return fill_template(resources::script_channel_world,
                       {{"channel_event", TemplateSlot::Kind::Script, json::quote(names.event)},
                        {"head_event", TemplateSlot::Kind::Script, json::quote(names.head_event)},
                        {"answer_event", TemplateSlot::Kind::Script, json::quote(names.answer_event)},
                        {"handler_name", TemplateSlot::Kind::Script, json::quote(names.handler)}});
}

std::string guarded_script(std::string_view origin, std::string_view replies_sent, std::string_view script) {
  // Built in one piece: an answer's script can be tens of megabytes, and every copy of it here
  // is one more pass over fresh memory on the UI thread.
  std::string origin_check =
      "if (window[" + json::quote(channel_names().origin_key) + "] === " + json::quote(origin) + ") {\n";
  // This stays empty when there are no reply counts to wait for, and in that case its closing "})"
  // is left out as well.
  std::string order_call;
  if (!replies_sent.empty()) {
    // For example, with replies_sent {"k":2} the output reads: if (window[origin key] ===
    // "origin") {, then window[order key]({"k":2}, function () {, then the script, then }), then
    // }, each piece on its own line.
    order_call = "window[" + json::quote(channel_names().order_key) + "](";
    order_call += replies_sent;
    order_call += ", function () {\n";
  }
  constexpr std::string_view kOrderEnd = "\n})";
  constexpr std::string_view kOriginEnd = "\n}";
  std::string out;
  // The size passed here is the sum of every piece appended below, each counted once.
  reserve_large(out, origin_check.size() + order_call.size() + script.size() + kOrderEnd.size() + kOriginEnd.size());
  out += origin_check;
  out += order_call;
  out += script;
  if (!order_call.empty()) out += kOrderEnd;
  out += kOriginEnd;
  return out;
}

std::string frame_script(std::string_view frame, std::string_view script) {
  // The wrapper is split once around the script's place: the script itself (an answer can be
  // megabytes long) is copied once and never searched for placeholders.
  static const std::pair<std::string, std::string> wrapper = [] {
    // This is filled only once per process, because the frame key stays the same after
    // channel_names first runs.
    const std::string text =
        fill_template(resources::script_frame_call,
                      {{"frame_key", TemplateSlot::Kind::Script, json::quote(channel_names().frame_key)}});
    // Only the first occurrence of the script slot is used to split the text into prefix and
    // suffix.
    const auto at = text.find(kScriptSlot);
    return std::pair(text.substr(0, at), text.substr(at + kScriptSlot.size()));
  }();
  // A fresh copy is made on each call, because the frame marker changes from call to call while
  // the cached halves must stay untouched.
  std::string suffix = wrapper.second;
  // The frame marker is JSON-quoted, so quotes or backslashes inside it still form a single string
  // literal.
  suffix.replace(suffix.find(kFrameSlot), kFrameSlot.size(), json::quote(frame));
  std::string out;
  reserve_large(out, wrapper.first.size() + script.size() + suffix.size());
  out += wrapper.first;
  out += script;
  out += suffix;
  return out;
}

}  // namespace quillory::gtk
