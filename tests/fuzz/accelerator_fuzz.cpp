// The shortcut text parser and the shortcut identifier.
//
// Invariants: letter case and blanks around the tokens do not change what a text parses to;
// the identifier ignores letter case; a parsed key is the one its last token names; failures
// carry one of the three texts.
#include <string>

#include "fuzz_support.hpp"
#include "services/shortcut/accelerator.hpp"

namespace {

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string with_blanks(std::string_view text) {
  std::string out = " \t";
  for (char c : text) {
    if (c == '+') {
      out += " +\t";
    } else {
      out += c;
    }
  }
  return out + "\r\n";
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillory;
  using namespace quillory::fuzz;
  const std::string_view text = as_text(data, size);
  const auto parsed = parse_accelerator(text);

  const auto same = [&](const Result<Accelerator>& other) {
    return other.ok() == parsed.ok() && (!parsed.ok() || other.value() == parsed.value());
  };
  check(same(parse_accelerator(to_upper_ascii(text))), "upper case parses the same", text);
  check(same(parse_accelerator(lower_ascii(text))), "lower case parses the same", text);
  check(same(parse_accelerator(with_blanks(text))), "blanks around tokens change nothing", text);
  check(shortcut_id(text) == shortcut_id(to_upper_ascii(text)) && shortcut_id(text) == shortcut_id(lower_ascii(text)),
        "the identifier ignores letter case", text);

  if (!parsed.ok()) {
    const std::string message = parsed.error().value();
    check(message == "Unexpected empty token while parsing accelerator" ||
              message == "Unexpected accelerator string format: \"" + std::string(text) + "\"" ||
              (message.starts_with("Couldn't identify \"") && message.ends_with("\" as a valid `KeyCode`")),
          "failures carry one of the three texts", message);
    return 0;
  }
  if (parsed.value().key) {
    const auto plus = text.rfind('+');
    const auto last = trimmed(plus == std::string_view::npos ? text : text.substr(plus + 1));
    check(find_key(to_upper_ascii(last)) == parsed.value().key, "the key is the one the last token names", text);
  }
  return 0;
}
