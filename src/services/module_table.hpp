#pragma once
#include <vector>

#include "bridge/module.hpp"

namespace quillory {

// Every module of the bridge, in table order.
std::vector<ModuleEntry> make_module_table();

}  // namespace quillory
