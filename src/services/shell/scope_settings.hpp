#pragma once
// The command scope as start-up builds it from the built-in configuration.
#include "base/error.hpp"
#include "core/config.hpp"
#include "services/shell/command_scope.hpp"

namespace quillory::shell {

// Start-up. Compiles every validator and the open pattern; the first expression that does not
// compile stops start-up with the engine's description.
Result<CommandScope> build_command_scope(const ShellScopeSettings& settings);

}  // namespace quillory::shell
