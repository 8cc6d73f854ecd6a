/*
 * Gives an unbuilt module a reader that checks the "cmd" tag against an empty name list, so no
 * operation name is accepted.
 */
#include "bridge/module.hpp"

namespace quillory {

ModuleEntry module_without_operations(std::string_view name) {
  return {name, [](const json::Value& message) -> Result<Operation, json::ReadError> {
            return json::read_or_error([&]() -> Operation {
              json::read_tag(message, "cmd", {}, "internally tagged enum");
              return {};
            });
          }};
}

}  // namespace quillory
