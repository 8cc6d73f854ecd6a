#pragma once
// Answers to page requests: the script that calls the page's callback `window["_<id>"]`.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "core/window.hpp"
#include "platform/api/event_loop.hpp"

namespace quillory {

// Values whose JSON text is longer than this and is an object or array go through
// JSON.parse, which the engine parses faster than the same text as a script literal.
inline constexpr std::size_t kJsonParseThreshold = 10240;
inline constexpr std::size_t kJsonParseLimit = 1073741822;  // 2^30 - 2

// The argument text for a value's JSON text: the text itself, or its JSON.parse form.
std::string script_argument(std::string_view json_text);
// JSON.parse('<text>') with every backslash and single quote escaped once more.
std::string json_parse_form(std::string_view json_text);
// The six-line script that hands `json_text` to callback `id`, or warns when it has gone. With
// `parse_every_object`, objects and arrays of any size take the JSON.parse form.
std::string answer_script(std::uint64_t id, std::string_view json_text, bool parse_every_object = false);

// The text that a request's reply carries: the callback id in decimal, a line break, and the
// value's JSON text. The page hands the value to `window["_<id>"]` as the answer script would.
std::string reply_text(std::uint64_t id, std::string_view json_text);
// The answer script that does what `reply_text` asks; with `parse_every_object` as above.
std::string reply_script(std::string_view reply_text);
std::string frame_reply_script(std::string_view reply_text);

// Settles one request: through its message's reply when the backend gave one, else (and for a
// value whose JSON text is longer than kJsonParseThreshold) through the answer script. Any thread; the first of its calls settles the request, later ones do nothing.
class Answerer {
 public:
  Answerer(platform::EventLoop& loop, WindowHandle window, std::uint64_t callback, std::uint64_t error,
           platform::MessageReplyPtr reply = nullptr)
      : loop_(&loop), window_(std::move(window)), callback_(callback), error_(error), reply_(std::move(reply)) {}

  void resolve(std::string_view json_text);
  // The error value: a JSON string of `text`.
  void reject(std::string_view text);
  void reject(const Error& error) { reject(error.value()); }

  const WindowHandle& window() const { return window_; }

 private:
  void settle(std::uint64_t id, std::string_view json_text, bool parse_every_object);

  platform::EventLoop* loop_;
  WindowHandle window_;
  std::uint64_t callback_;
  std::uint64_t error_;
  platform::MessageReplyPtr reply_;
  bool settled_ = false;
};

}  // namespace quillory
