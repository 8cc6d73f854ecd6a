// The JSON reader and writer, the request envelope's fields and the answer script.
//
// Invariants: whatever parses writes back to a text that parses to the same value and writes
// back to itself; a quoted text reads back as that text; the envelope's fields leave the
// arguments untouched; the answer script carries the value's text whole, as a literal or
// through JSON.parse.
#include <cmath>
#include <string>

#include "bridge/answer.hpp"
#include "fuzz_support.hpp"
#include "json/parse.hpp"
#include "json/read.hpp"
#include "json/write.hpp"
#include "base/utf8.hpp"

namespace quillory::fuzz {
namespace {

// A value holding a non-finite double anywhere in its tree is excused from the equality check in
// check_round_trip.
bool has_non_finite(const json::Value& value) {
  switch (value.kind()) {
    case json::Value::Kind::Double: return !std::isfinite(value.as_double());
    case json::Value::Kind::Array:
      return std::any_of(value.as_array().begin(), value.as_array().end(), has_non_finite);
    case json::Value::Kind::Object:
      return std::any_of(value.as_object().begin(), value.as_object().end(),
                         [](const json::Member& m) { return has_non_finite(m.value); });
    default: return false;
  }
}

// The second write must equal the first, so writing is stable after one pass even for values
// excused from equality.
void check_round_trip(std::string_view text, const json::Value& value) {
  const std::string written = json::to_text(value);
  auto again = json::parse(written);
  check(again.ok(), "written JSON parses", written);
  check(has_non_finite(value) || again.value() == value, "written JSON reads back as the same value", written);
  check(json::to_text(again.value()) == written, "writing is a fixed point", written);
  (void)text;
}

void check_quote(std::string_view text) {
  // Only well-formed UTF-8 is quoted, since the entry point requires any text that parses to be
  // well-formed.
  if (!utf8::is_valid(text)) return;
  const std::string quoted = json::quote(text);
  auto back = json::parse(quoted);
  check(back.ok() && back.value().is_string() && back.value().as_string() == text, "a quoted text reads back",
        quoted);
}

// The four envelope fields as the dispatcher takes them; the rest must stay as it was.
void check_envelope(const json::Value& value) {
  // The fields are read from a copy, so the untouched value can be compared with what is left once
  // the four keys are taken out.
  json::Value args = value;
  auto envelope = json::read_or_error([&] {
    json::Fields fields(args, "struct InvokeMessage");
    const auto cmd = fields.get<std::string>("cmd");
    const auto callback = fields.get<std::uint64_t>("callback");
    const auto error = fields.get<std::uint64_t>("error");
    const auto module = fields.get<std::optional<std::string>>("__bridgeModule");
    return std::tuple(cmd, callback, error, module);
  });
  if (!envelope) {
    check(!envelope.error().description.empty(), "a refused envelope says why");
    return;
  }
  const auto& [cmd, callback, error, module] = envelope.value();
  check(value.find("cmd")->as_string() == cmd, "cmd read as written");
  for (auto key : {"cmd", "callback", "error", "__bridgeModule"}) args.take(key);
  // kept walks the remaining members in step with the original ones, skipping the four envelope
  // keys, so any reordering, change or addition is caught.
  std::size_t kept = 0;
  for (const auto& member : value.as_object()) {
    if (member.key == "cmd" || member.key == "callback" || member.key == "error" || member.key == "__bridgeModule") {
      check(args.find(member.key) == nullptr, "envelope field taken out", member.key);
      continue;
    }
    check(kept < args.as_object().size() && args.as_object()[kept].key == member.key &&
              args.as_object()[kept].value == member.value,
          "arguments keep their order and values", member.key);
    ++kept;
  }
  check(kept == args.as_object().size(), "no argument added");
  (void)callback;
  (void)error;
  (void)module;
}

// The argument between the answer script's call parentheses, undone to the JSON text it carries.
void check_answer(std::uint64_t id, std::string_view json_text) {
  const std::string script = answer_script(id, json_text);
  const std::string callback = "window[\"_" + std::to_string(id) + "\"]";
  // head and tail are the fixed text around the call; whatever lies between them is the argument
  // given to the callback.
  const std::string head = "\n    if (" + callback + ") {\n      " + callback + "(";
  const std::string tail = ")\n    } else {\n      console.warn(\"[BRIDGE] Couldn't find callback id " +
                           std::to_string(id) + " in window.";
  check(script.starts_with(head), "answer script opens with the callback", script.substr(0, 200));
  const auto close = script.rfind(tail);
  check(close != std::string::npos && close >= head.size(), "answer script closes the call", script.substr(0, 200));
  const std::string_view argument = std::string_view(script).substr(head.size(), close - head.size());
  // The JSON.parse form is expected only past kJsonParseThreshold and only for an object or an
  // array; a long string or number stays a literal.
  const bool large = json_text.size() > kJsonParseThreshold && (json_text.front() == '{' || json_text.front() == '[');
  if (!large) {
    check(argument == json_text, "a small answer is its JSON text");
    return;
  }
  check(argument.starts_with("JSON.parse('") && argument.ends_with("')"), "a large answer goes through JSON.parse");
  // 12 is the length of "JSON.parse('" and 14 adds the closing "')".
  const std::string_view literal = argument.substr(12, argument.size() - 14);
  std::string undone;
  // A backslash must be followed by a backslash or a quote and stands for that character; an
  // unescaped quote would have ended the string.
  for (std::size_t i = 0; i < literal.size(); ++i) {
    char c = literal[i];
    if (c == '\'') fail("a quote ends the JSON.parse literal early");
    if (c == '\\') {
      check(i + 1 < literal.size() && (literal[i + 1] == '\\' || literal[i + 1] == '\''),
            "the JSON.parse literal escapes only backslashes and quotes");
      c = literal[++i];
    }
    undone.push_back(c);
  }
  check(undone == json_text, "the JSON.parse literal holds the JSON text");
  check(json_parse_form(json_text) == argument, "json_parse_form is the script's argument");
}

}  // namespace
}  // namespace quillory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillory;
  using namespace quillory::fuzz;
  const std::string_view text = as_text(data, size);
  check_quote(text);
  auto parsed = json::parse(text);
  if (!parsed) {
    check(!parsed.error().empty(), "a refusal says why");
    return 0;
  }
  // Success implies the input was well-formed, so parsing must refuse malformed UTF-8.
  check(utf8::is_valid(text), "only well-formed UTF-8 parses");
  const json::Value& value = parsed.value();
  check_round_trip(text, value);
  if (value.is_object()) check_envelope(value);

  const std::string written = json::to_text(value);
  // The first byte times a fixed odd multiplier, wrapping modulo 2^64, spreads ids over the whole
  // 64-bit range so long decimal ids get exercised; a byte of 1 gives the multiplier itself, and
  // empty input gives 0.
  const std::uint64_t id = size == 0 ? 0 : data[0] * 0x9E3779B97F4A7C15ull;
  check_answer(id, written);
  // Past the threshold the script takes the JSON.parse form: repeat the value until it gets there.
  if (!written.empty()) {
    // Wrapping copies in an array makes the text start with '[' and grow past the threshold. A
    // written "1" becomes "[1,1,...,1]", and the loop stops at the first length over the
    // threshold.
    std::string large = "[" + written;
    while (large.size() <= kJsonParseThreshold) large += "," + written;
    large += "]";
    check_answer(id, large);
  }
  return 0;
}
