#pragma once
// What a service module supplies to the dispatcher: its name, and a reader that turns the
// request's `message` into an operation ready to run on the task pool.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "json/write.hpp"
#include "base/unique_function.hpp"
#include "core/config.hpp"
#include "core/window.hpp"

namespace quillory {

// Everything an operation learns about its request besides its own arguments.
struct CallContext {
  WindowHandle window;  // the window whose page sent the request
  std::shared_ptr<const BuiltinConfig> config;
  const PackageInfo& package() const { return config->package; }
};

// The JSON text of an operation's result.
struct JsonText {
  std::string text;
  static JsonText of(const json::Value& value) { return {json::to_text(value)}; }
  static JsonText null() { return {"null"}; }
};

// An error of kind `ErrorKind::Unanswered` leaves the request without any answer.
using Outcome = Result<JsonText>;
using Operation = UniqueFunction<Outcome(const CallContext&)>;
using ModuleReader = std::function<Result<Operation, json::ReadError>(const json::Value& message)>;

// The refusal of an operation name that a module's reader does not know, where the module
// answers it with a text of its own instead of the reader's "unknown variant" description.
using UnknownOperationRefusal = Error (*)(std::string_view name);

struct ModuleEntry {
  std::string_view name;
  ModuleReader read;
  UnknownOperationRefusal refuse_unknown = nullptr;
};

// The modules in table order: the order the reader lists them in its error texts.
inline constexpr std::size_t kModuleCount = 13;
inline constexpr std::array<std::string_view, kModuleCount> kModuleNames = {
    "App",   "Process", "Fs",           "Os",   "Path",           "Window",   "Shell",
    "Event", "Dialog",  "Notification", "Http", "GlobalShortcut", "Clipboard"};

using ModuleTable = std::array<ModuleEntry, kModuleCount>;

// The entry of a module whose operations are not built yet: every operation name is unknown to
// it.
ModuleEntry module_without_operations(std::string_view name);

// Reads a module's `message` with a typed reader and binds the result to a run step:
// `read_op(message)` returns an operation value that may throw json::ReadError, and
// `run(op, context)` yields the outcome on the task pool.
template <class ReadOp, class Run>
ModuleReader typed_module(ReadOp read_op, Run run) {
  return [read_op = std::move(read_op), run = std::move(run)](const json::Value& message)
             -> Result<Operation, json::ReadError> {
    auto op = json::read_or_error([&] { return read_op(message); });
    if (!op) return std::move(op).error();
    return Operation([run, op = std::move(op).value()](const CallContext& context) mutable {
      return run(std::move(op), context);
    });
  };
}

}  // namespace quillory
