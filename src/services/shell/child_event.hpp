#pragma once
// What a running child reports to the page: its output line by line, failures, and its end.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quillory::shell {

enum class ChildEventKind { Stdout, Stderr, Error, Terminated };

// "Stdout", "Stderr", "Error", "Terminated": the `event` field the page receives.
constexpr std::string_view child_event_name(ChildEventKind kind) {
  switch (kind) {
    case ChildEventKind::Stdout: return "Stdout";
    case ChildEventKind::Stderr: return "Stderr";
    case ChildEventKind::Error: return "Error";
    case ChildEventKind::Terminated: return "Terminated";
  }
  return "Error";
}

// How a child ended. A child that exited has a code. One ended by the host (killChild, or
// every child at exit) reports code 1, as if it had exited with it; one ended by a signal
// from elsewhere has no code and reports the signal's number.
struct ExitStatus {
  std::optional<std::int32_t> code;
  std::optional<std::int32_t> signal;
  bool operator==(const ExitStatus&) const = default;
};

struct ChildEvent {
  ChildEventKind kind;
  // The line (Stdout, Stderr) or the description (Error); the exit status (Terminated).
  std::variant<std::string, ExitStatus> payload;

  const std::string& text() const { return std::get<std::string>(payload); }
  const ExitStatus& status() const { return std::get<ExitStatus>(payload); }
};

// Receives a child's events, one call at a time, in the order the child produced them, on the
// child's own I/O thread; "Terminated" (or the "Error" of a failed wait) comes last. It should
// hand the event on and return: a slow sink holds up only its own child's output.
using ChildEventSink = std::function<void(const ChildEvent&)>;

}  // namespace quillory::shell
