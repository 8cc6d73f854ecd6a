#include "platform/gtk/gtk_event_loop.hpp"

#include <glib.h>

namespace quillory::gtk {
namespace {

// Tasks run per wake-up before input and drawing get their turn again.
constexpr int kTasksPerTurn = 64;

}  // namespace

GtkEventLoop::GtkEventLoop() : queue_(std::make_shared<Queue>()), main_loop_(g_main_loop_new(nullptr, FALSE)) {
  queue_->ui_thread = std::this_thread::get_id();
}

GtkEventLoop::~GtkEventLoop() {
  end_queue();
  g_main_loop_unref(main_loop_);
}

void GtkEventLoop::end_queue() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(queue_->tasks_mutex);
    queue_->ended = true;
    dropped.swap(queue_->tasks);
  }
  // Dropped tasks may own windows whose release posts again, so they go outside the lock.
  dropped.clear();
}

bool GtkEventLoop::on_ui_thread() const { return std::this_thread::get_id() == queue_->ui_thread; }

void GtkEventLoop::post(std::function<void()> task) {
  std::lock_guard lock(queue_->tasks_mutex);
  if (queue_->ended) return;
  queue_->tasks.push_back(std::move(task));
  if (queue_->drain_scheduled) return;
  // One source drains the queue at a time, so tasks run in the order they were posted.
  queue_->drain_scheduled = true;
  g_idle_add_full(G_PRIORITY_DEFAULT, &GtkEventLoop::drain, new std::shared_ptr<Queue>(queue_),
                  [](void* data) { delete static_cast<std::shared_ptr<Queue>*>(data); });
}

gboolean GtkEventLoop::drain(gpointer data) {
  auto& queue = **static_cast<std::shared_ptr<Queue>*>(data);
  for (int turn = 0; turn < kTasksPerTurn; ++turn) {
    std::function<void()> task;
    {
      std::lock_guard lock(queue.tasks_mutex);
      if (queue.tasks.empty() || queue.ended) {
        queue.drain_scheduled = false;
        return G_SOURCE_REMOVE;
      }
      task = std::move(queue.tasks.front());
      queue.tasks.pop_front();
    }
    // An exception must not unwind through the main context's C frames; the task is lost.
    try {
      task();
    } catch (...) {
    }
  }
  return G_SOURCE_CONTINUE;
}

void GtkEventLoop::run() {
  g_main_loop_run(main_loop_);
  end_queue();
}

void GtkEventLoop::quit() { g_main_loop_quit(main_loop_); }

}  // namespace quillory::gtk
