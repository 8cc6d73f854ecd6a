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

// Settles one request. Any thread; each request is settled at most once by its owner.
class Answerer {
 public:
  Answerer(platform::EventLoop& loop, WindowHandle window, std::uint64_t callback, std::uint64_t error)
      : loop_(&loop), window_(std::move(window)), callback_(callback), error_(error) {}

  void resolve(std::string_view json_text) const;
  // The error value: a JSON string of `text`.
  void reject(std::string_view text) const;
  void reject(const Error& error) const { reject(error.value()); }

  const WindowHandle& window() const { return window_; }

 private:
  platform::EventLoop* loop_;
  WindowHandle window_;
  std::uint64_t callback_;
  std::uint64_t error_;
};

}  // namespace quillory
