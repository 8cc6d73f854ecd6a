#pragma once
// Module "Window": "manage" runs one window command on one window; "createWebview" opens a
// window.
#include <optional>
#include <string>

#include "bridge/module.hpp"

namespace quillory::window {

struct Manage {
  std::optional<std::string> label;  // absent or empty: the calling window
  std::size_t command = 0;           // index into kCommandNames
  json::Value payload;
};
struct CreateWebview {
  json::Value options;
};
using Op = std::variant<Manage, CreateWebview>;

Op read_op(const json::Value& message);
ModuleEntry module();

}  // namespace quillory::window
