#pragma once
// Stand-ins for the desktop's dialogs, clipboard and notifications, for tests without a display.
// Dialogs and the clipboard live on the UI thread like the real ones; the notifier takes
// notifications from any thread.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/clipboard.hpp"
#include "platform/api/dialogs.hpp"
#include "platform/api/notifier.hpp"

namespace quillory::platform {

// Records every dialog it is asked for. A dialog takes the next queued answer at once; with
// none queued it stays open until the test answers or closes it.
class HeadlessDialogs final : public Dialogs {
 public:
  using PickAnswer = std::optional<std::vector<std::string>>;

  void pick(WebWindow& owner, const FilePicker& picker, PickDone done) override {
    pickers.push_back(picker);
    owners.push_back(&owner);
    if (pick_answers.empty()) {
      open_picks_.push_back(std::move(done));
      return;
    }
    PickAnswer answer = std::move(pick_answers.front());
    pick_answers.pop_front();
    done(std::move(answer));
  }

  void show_message(WebWindow& owner, const MessageBox& box, MessageDone done) override {
    boxes.push_back(box);
    owners.push_back(&owner);
    if (message_answers.empty()) {
      open_boxes_.push_back(std::move(done));
      return;
    }
    const bool answer = message_answers.front();
    message_answers.pop_front();
    done(answer);
  }

  std::size_t open_dialogs() const { return open_picks_.size() + open_boxes_.size(); }

  // Answers the oldest open picker or box.
  void answer_pick(PickAnswer answer) {
    auto done = std::move(open_picks_.front());
    open_picks_.pop_front();
    done(std::move(answer));
  }
  void answer_message(bool accepted) {
    auto done = std::move(open_boxes_.front());
    open_boxes_.pop_front();
    done(accepted);
  }
  // What closing the owner does to its open dialogs: pickers cancel, boxes answer false.
  void close_all() {
    while (!open_picks_.empty()) answer_pick(std::nullopt);
    while (!open_boxes_.empty()) answer_message(false);
  }

  std::deque<PickAnswer> pick_answers;
  std::deque<bool> message_answers;
  std::vector<FilePicker> pickers;
  std::vector<MessageBox> boxes;
  std::vector<WebWindow*> owners;

 private:
  std::deque<PickDone> open_picks_;
  std::deque<MessageDone> open_boxes_;
};

class HeadlessClipboard final : public Clipboard {
 public:
  void write_text(const std::string& written) override { text = written; }
  void read_text(ReadDone done) override { done(text); }

  std::optional<std::string> text;  // none: the clipboard holds something else, or nothing
};

class HeadlessNotifier final : public Notifier {
 public:
  void notify(Notification notification) override {
    std::lock_guard lock(shown_mutex_);
    shown_.push_back(std::move(notification));
    shown_changed_.notify_all();
  }

  std::vector<Notification> shown() const {
    std::lock_guard lock(shown_mutex_);
    return shown_;
  }
  // True once `count` notifications have come, false when `timeout` passes first.
  bool wait_for(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    std::unique_lock lock(shown_mutex_);
    return shown_changed_.wait_for(lock, timeout, [&] { return shown_.size() >= count; });
  }

 private:
  mutable std::mutex shown_mutex_;
  mutable std::condition_variable shown_changed_;
  std::vector<Notification> shown_;
};

}  // namespace quillory::platform
