/*
 * Cuts a byte stream into lines across chunk boundaries, keeping an unfinished line in pending_
 * until more bytes or finish arrive, and checks a line as strict UTF-8, naming the index of the
 * first bad sequence.
 */
#include "services/shell/line_cutter.hpp"

#include <utility>

namespace quillory::shell {

std::vector<std::string> LineCutter::feed(std::string_view chunk) {
  std::vector<std::string> lines;
  while (!chunk.empty()) {
    // A newline ends a line; only a chunk without one is cut at a carriage return, which stays in
    // the line. Example: "a\rb\n" gives the line "a\rb", but "a\rb" gives "a\r" with "b" left
    // pending.
    std::size_t end = chunk.find('\n');
    if (end == std::string_view::npos) end = chunk.find('\r');
    if (end == std::string_view::npos) {
      pending_.append(chunk);
      break;
    }
    pending_.append(chunk.substr(0, end + 1));
    chunk.remove_prefix(end + 1);
    if (pending_.back() == '\n') pending_.pop_back();
    // exchange hands the line over and leaves pending_ empty for the next one.
    lines.push_back(std::exchange(pending_, {}));
  }
  return lines;
}

std::optional<std::string> LineCutter::finish() {
  if (pending_.empty()) return std::nullopt;
  return std::exchange(pending_, {});
}

std::optional<std::string> describe_invalid_utf8(std::string_view text) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // Continuation bytes are 0x80..0xBF; the first one after some lead bytes is narrower,
    // which rules out overlong forms, surrogates and values past U+10FFFF.
    std::size_t continuations = 0;
    unsigned char first_low = 0x80;
    unsigned char first_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuations = 1;
    } else if (lead == 0xE0) {
      continuations = 2;
      first_low = 0xA0;
    } else if (lead == 0xED) {
      continuations = 2;
      first_high = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
      continuations = 2;
    } else if (lead == 0xF0) {
      continuations = 3;
      first_low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
      continuations = 3;
    } else if (lead == 0xF4) {
      continuations = 3;
      first_high = 0x8F;
    } else {
      // Stray continuation bytes, 0xC0, 0xC1 and leads above 0xF4 fail at once.
      return "invalid UTF-8 sequence of 1 byte at index " + std::to_string(i);
    }
    for (std::size_t k = 1; k <= continuations; ++k) {
      // Example: "\xE2\x82" at the end has i=0 and size=2; k=2 gives i+k=2, which is past the end.
      if (i + k >= size) return "incomplete UTF-8 sequence at index " + std::to_string(i);
      const auto byte = static_cast<unsigned char>(text[i + k]);
      const unsigned char low = k == 1 ? first_low : 0x80;
      const unsigned char high = k == 1 ? first_high : 0xBF;
      if (byte < low || byte > high) {
        // The reported count is k, the lead plus the continuations before the bad byte: a bad
        // first continuation after 0xE0 reports 1 byte.
        return "invalid UTF-8 sequence of " + std::to_string(k) + (k == 1 ? " byte" : " bytes") +
               " at index " + std::to_string(i);
      }
    }
    i += continuations + 1;
  }
  return std::nullopt;
}

}  // namespace quillory::shell
