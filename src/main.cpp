// The process entry: the built-in configuration, handed to the host.
#include <string>

#include "host/config.hpp"
#include "platform/gtk/entry.hpp"

int main() { return quillory::gtk::run_program(quillory::make_builtin_config(std::string(quillory::compiled_app_url()))); }
