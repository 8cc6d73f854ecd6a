// The process entry: the built-in configuration, handed to the host.
#include <string>

#include "core/allocator.hpp"
#include "core/config.hpp"
#include "platform/gtk/entry.hpp"

int main() {
  quillory::tune_allocator_for_large_messages();
  return quillory::gtk::run_program(quillory::make_builtin_config(std::string(quillory::compiled_app_url())));
}
