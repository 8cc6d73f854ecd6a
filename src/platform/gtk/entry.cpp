#include "platform/gtk/entry.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "host/startup.hpp"
#include "platform/gtk/gtk_desktop.hpp"
#include "platform/gtk/gtk_event_loop.hpp"
#include "platform/gtk/gtk_window_factory.hpp"

namespace quillory::gtk {
namespace {

int fail(const Error& error) {
  std::fprintf(stderr, "%s\n", startup_failure_report(error).c_str());
  return kStartupFailureStatus;
}

// A request to terminate ends the loop as the last window closing does, so the exit processing
// still runs and no child of the shell module outlives the program.
void quit_on_termination_signals(GtkEventLoop& loop) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(
        signal,
        [](gpointer data) -> gboolean {
          static_cast<GtkEventLoop*>(data)->quit();
          return G_SOURCE_CONTINUE;
        },
        &loop);
  }
}

// The process module's exit, on the UI thread once the exit processing has run. Nothing of GTK,
// WebKit or the task pool is torn down on the way: their threads may still be running, and
// the engine's helper processes end when their connection to this process closes.
[[noreturn]] void end_process(int code) {
  std::fflush(nullptr);
  ::_exit(code);
}

}  // namespace

int run_program(std::shared_ptr<const BuiltinConfig> config, SystemServices services) {
  // The window class groups windows with the desktop entry, whatever name the program was
  // started under.
  g_set_prgname("quillory");
  // The program reads no arguments, so GTK gets none either.
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return fail(Error(ErrorKind::Runtime,
                      std::string("cannot open the display ") + (display != nullptr ? display : "(DISPLAY is unset)")));
  }
  // Never destroyed: workers of the task pool and the I/O threads of shell children may still
  // post to it while the process ends, and once it has ended their tasks are simply dropped.
  auto& loop = *new GtkEventLoop;
  GtkWindowFactory factory(loop);
  GtkDesktop desktop(config->package.product_name, std::move(services));
  auto host = Host::build(std::move(config),
                          HostPlatform{loop, factory, [&loop] { loop.quit(); }, desktop.services(), &end_process});
  if (!host) return fail(host.error());
  quit_on_termination_signals(loop);
  loop.run();
  host.value()->run_exit_processing();
  return 0;
}

}  // namespace quillory::gtk
