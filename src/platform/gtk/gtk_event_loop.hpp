#pragma once
// The event loop of the GLib main context on the main thread.
#include <glib.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/api/event_loop.hpp"

namespace quillory::gtk {

class GtkEventLoop final : public platform::EventLoop {
 public:
  // On the main thread, after GTK is initialised.
  GtkEventLoop();
  ~GtkEventLoop() override;

  void post(std::function<void()> task) override;
  bool on_ui_thread() const override;

  // UI thread. Runs until `quit`; afterwards every task posted is dropped.
  void run();
  // UI thread. Ends `run` once the current callback returns.
  void quit();

 private:
  // Shared with the main context's source, which may outlive this object by a moment.
  struct Queue {
    std::thread::id ui_thread;
    std::mutex tasks_mutex;
    std::deque<std::function<void()>> tasks;
    bool drain_scheduled = false;
    bool ended = false;
  };
  static gboolean drain(gpointer data);
  void end_queue();

  std::shared_ptr<Queue> queue_;
  GMainLoop* main_loop_;
};

}  // namespace quillory::gtk
