#pragma once
// Module "Dialog": file pickers and message boxes, modal to the calling window. Picked paths
// widen the file and asset scopes.
#include <string_view>

#include "bridge/module.hpp"
#include "platform/api/dialogs.hpp"
#include "platform/api/event_loop.hpp"
#include "services/dialog/dialog_ops.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory::dialog {

inline constexpr std::string_view kName = "Dialog";

// Throws json::ReadError.
Op read_op(const json::Value& message);

struct DialogDeps {
  platform::EventLoop& loop;
  platform::Dialogs& dialogs;  // UI thread
  PathScopes& scopes;
};

// Task pool only: waits, without holding up the pool's other tasks, until the user answers.
Outcome run(const Op& op, const CallContext& context, const DialogDeps& deps);

ModuleEntry module(DialogDeps deps);

}  // namespace quillory::dialog
