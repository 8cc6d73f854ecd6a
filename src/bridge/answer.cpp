#include "bridge/answer.hpp"

#include <utility>

#include "base/large_buffer.hpp"
#include "core/allocator.hpp"
#include "json/write.hpp"

namespace quillory {

namespace {

void append_json_parse_form(std::string& out, std::string_view json_text) {
  out += "JSON.parse('";
  std::size_t run = 0;
  for (std::size_t i = 0; i < json_text.size(); ++i) {
    const char c = json_text[i];
    if (c != '\\' && c != '\'') continue;
    out.append(json_text.data() + run, i - run);
    out.push_back('\\');
    run = i;  // the character itself goes out with the next run
  }
  out.append(json_text.data() + run, json_text.size() - run);
  out += "')";
}

bool wants_json_parse(std::string_view json_text, bool every_object = false) {
  return (every_object || json_text.size() > kJsonParseThreshold) && !json_text.empty() &&
         (json_text.front() == '{' || json_text.front() == '[');
}

}  // namespace

std::string json_parse_form(std::string_view json_text) {
  std::string out;
  reserve_large(out, json_text.size() + 16);
  append_json_parse_form(out, json_text);
  return out;
}

std::string script_argument(std::string_view json_text) {
  if (wants_json_parse(json_text)) {
    std::string parsed = json_parse_form(json_text);
    if (parsed.size() < kJsonParseLimit) return parsed;
  }
  return std::string(json_text);
}

std::string answer_script(std::uint64_t id, std::string_view json_text, bool parse_every_object) {
  const std::string callback = "window[\"_" + std::to_string(id) + "\"]";
  std::string script;
  // Large answers are written once, straight into the script, with room for the escapes of
  // the JSON.parse form.
  reserve_large(script, json_text.size() + json_text.size() / 64 + 320);
  script += "\n    if (" + callback + ") {\n      " + callback + "(";
  const std::size_t argument_start = script.size();
  if (wants_json_parse(json_text, parse_every_object)) {
    append_json_parse_form(script, json_text);
    if (script.size() - argument_start >= kJsonParseLimit) {
      script.resize(argument_start);
      script += json_text;
    }
  } else {
    script += json_text;
  }
  script += ")\n    } else {\n      console.warn(\"[BRIDGE] Couldn't find callback id " + std::to_string(id) +
            " in window. This happens when the app is reloaded while the host is running an "
            "asynchronous operation.\")\n    }";
  return script;
}

std::string reply_text(std::uint64_t id, std::string_view json_text) {
  std::string text = std::to_string(id);
  reserve_large(text, text.size() + 1 + json_text.size());
  text += '\n';
  text += json_text;
  return text;
}

namespace {

std::string script_for_reply(std::string_view text, bool parse_every_object) {
  const auto line_end = text.find('\n');
  std::uint64_t id = 0;
  for (const char digit : text.substr(0, line_end)) id = id * 10 + static_cast<std::uint64_t>(digit - '0');
  return answer_script(id, text.substr(line_end + 1), parse_every_object);
}

}  // namespace

std::string reply_script(std::string_view text) { return script_for_reply(text, false); }
std::string frame_reply_script(std::string_view text) { return script_for_reply(text, true); }

void Answerer::settle(std::uint64_t id, std::string_view json_text, bool parse_every_object) {
  if (std::exchange(settled_, true)) return;
  // The engine takes a large value faster as the literal of a JSON.parse script than as the
  // text of a reply, so a large answer goes as its script, in the same order.
  if (reply_ && json_text.size() <= kJsonParseThreshold) {
    run_page_answer(*loop_, window_, std::move(reply_), reply_text(id, json_text),
                    parse_every_object ? &frame_reply_script : &reply_script);
    return;
  }
  if (reply_) {
    run_page_answer(*loop_, window_, std::move(reply_), answer_script(id, json_text, parse_every_object), nullptr);
    return;
  }
  run_page_script(*loop_, window_, answer_script(id, json_text, parse_every_object));
}

void Answerer::resolve(std::string_view json_text) {
  // A subframe's objects are built by its own JSON.parse, so that they are its own realm's
  // objects (its `Array`, its `Object`) rather than those of the top document the script
  // starts in. A reply is parsed in the frame that asked to begin with.
  settle(callback_, json_text, !window_->frame().empty());
  note_message_size(json_text.size());
}

void Answerer::reject(std::string_view text) { settle(error_, json::quote(text), false); }

}  // namespace quillory
