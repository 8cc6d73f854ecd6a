#include "platform/gtk/gtk_event_loop.hpp"

#include <glib.h>

#include <chrono>
#include <thread>

namespace quillory::gtk {
namespace {

using Clock = std::chrono::steady_clock;

// Tasks run per wake-up before input and drawing get their turn again.
constexpr int kTasksPerTurn = 64;

// How long the loop stays awake for an answer on its way. Waking a sleeping thread costs tens of
// microseconds on a busy two-core machine, as much as a small request takes from end to end;
// an answer, or the page's next request, that comes within this time is taken at once.
constexpr auto kStayAwake = std::chrono::microseconds(100);

// UI thread: the main context polls there only.
Clock::time_point awake_until;
GPollFunc system_poll = nullptr;

// Looks at the sources without blocking while the loop is to stay awake, yielding the core
// between looks, then polls as the main context would have.
gint poll_staying_awake(GPollFD* fds, guint count, gint timeout) {
  if (timeout != 0) {
    while (Clock::now() < awake_until) {
      const gint ready = system_poll(fds, count, 0);
      if (ready != 0) return ready;
      std::this_thread::yield();
    }
  }
  return system_poll(fds, count, timeout);
}

}  // namespace

GtkEventLoop::GtkEventLoop() : queue_(std::make_shared<Queue>()), main_loop_(g_main_loop_new(nullptr, FALSE)) {
  queue_->ui_thread = std::this_thread::get_id();
  if (system_poll == nullptr) {
    system_poll = g_main_context_get_poll_func(nullptr);
    g_main_context_set_poll_func(nullptr, &poll_staying_awake);
  }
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

void GtkEventLoop::expect_post() { awake_until = Clock::now() + kStayAwake; }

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
