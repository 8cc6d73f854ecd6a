#pragma once
// Collects a child's events for a test and lets it wait for them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/shell/child_event.hpp"

namespace quillory::testing {

class ChildEventLog {
 public:
  shell::ChildEventSink sink() const {
    return [state = state_](const shell::ChildEvent& event) {
      std::lock_guard lock(state->events_mutex);
      state->events.push_back(event);
      state->changed.notify_all();
    };
  }

  // Every event, once "Terminated" has come.
  std::vector<shell::ChildEvent> until_terminated() const {
    return until([](const std::vector<shell::ChildEvent>& events) {
      return !events.empty() && events.back().kind == shell::ChildEventKind::Terminated;
    });
  }
  // Returns once the child has written `line` on its standard output.
  void until_line(const std::string& line) const {
    until([&](const std::vector<shell::ChildEvent>& events) {
      for (const auto& event : events) {
        if (event.kind == shell::ChildEventKind::Stdout && event.text() == line) return true;
      }
      return false;
    });
  }

 private:
  struct State {
    std::mutex events_mutex;
    std::condition_variable changed;
    std::vector<shell::ChildEvent> events;
  };

  // Waits for the child, not for time; the bound only turns a hang into a failure.
  std::vector<shell::ChildEvent> until(const std::function<bool(const std::vector<shell::ChildEvent>&)>& done) const {
    std::unique_lock lock(state_->events_mutex);
    const bool reached =
        state_->changed.wait_for(lock, std::chrono::seconds(30), [&] { return done(state_->events); });
    EXPECT_TRUE(reached) << "the child's events did not arrive";
    return state_->events;
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

inline std::vector<std::string> texts_of(const std::vector<shell::ChildEvent>& events, shell::ChildEventKind kind) {
  std::vector<std::string> out;
  for (const auto& event : events) {
    if (event.kind == kind) out.push_back(event.text());
  }
  return out;
}

// One event per line, for failure messages.
inline std::string describe(const std::vector<shell::ChildEvent>& events) {
  std::string out;
  for (const auto& event : events) {
    out += std::string(shell::child_event_name(event.kind)) + " ";
    if (event.kind == shell::ChildEventKind::Terminated) {
      const auto& status = event.status();
      out += "code " + (status.code ? std::to_string(*status.code) : "null") + " signal " +
             (status.signal ? std::to_string(*status.signal) : "null");
    } else {
      out += event.text();
    }
    out += "\n";
  }
  return out;
}

}  // namespace quillory::testing
