#pragma once
// The program on GTK: start-up, the event loop and the exit, as one call from the process entry.
#include <memory>

#include "core/config.hpp"

namespace quillory::gtk {

// Returns the process's exit status: 0 after an orderly end, 101 when start-up failed.
int run_program(std::shared_ptr<const BuiltinConfig> config);

}  // namespace quillory::gtk
