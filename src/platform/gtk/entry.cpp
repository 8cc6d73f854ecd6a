#include "platform/gtk/entry.hpp"

#include <gtk/gtk.h>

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
  GtkEventLoop loop;
  GtkWindowFactory factory(loop);
  GtkDesktop desktop(config->package.product_name, std::move(services));
  auto host = Host::build(std::move(config), HostPlatform{loop, factory, [&loop] { loop.quit(); }, desktop.services()});
  if (!host) return fail(host.error());
  loop.run();
  host.value()->run_exit_processing();
  return 0;
}

}  // namespace quillory::gtk
