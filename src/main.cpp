// The process entry: the built-in configuration, handed to the host with the desktop services
// of the system it runs on.
#include <string>
#include <utility>

#include "core/allocator.hpp"
#include "core/config.hpp"
#include "platform/gtk/entry.hpp"
#include "platform/linux/linux_services.hpp"

int main() {
  quillory::tune_allocator_for_large_messages();
  auto config = quillory::make_builtin_config(std::string(quillory::compiled_app_url()));
  auto services = quillory::platform::linux_system_services(config->identifier);
  return quillory::gtk::run_program(std::move(config), std::move(services));
}
