/*
 * Module "Shell" on the bridge. `read_op` picks one of four operations by the message's "cmd" tag
 * through kOps, and `run` hands each to execute, stdin_write, kill_child or open_path. Execute
 * answers with the child's pid and sends every ChildEvent to the page callback as JSON; the other
 * three answer null or an error. `module` captures the dependencies by value and joins reading to
 * running.
 */
#include "services/shell/shell_module.hpp"

#include "base/overloaded.hpp"
#include "bridge/answer.hpp"
#include "bridge/op_table.hpp"
#include "core/window.hpp"
#include "services/shell/opener.hpp"

namespace quillory::shell {
namespace {

// null, one argument, or a list of them.
ArgumentValue read_arguments(const json::Value* value) {
  // A missing field and an explicit null both mean no arguments.
  if (value == nullptr || value->is_null()) return std::monostate{};
  if (value->is_string()) return value->as_string();
  if (value->kind() == json::Value::Kind::Array) {
    std::vector<std::string> items;
    items.reserve(value->as_array().size());
    for (const auto& item : value->as_array()) {
      // A single item that is not a string fails the whole list, with the same message as a wrong
      // top-level type.
      if (!item.is_string()) json::fail("data did not match any variant of untagged enum ExecuteArgs");
      items.push_back(item.as_string());
    }
    return items;
  }
  json::fail("data did not match any variant of untagged enum ExecuteArgs");
}

ExecuteOptions read_execute_options(const json::Value* value) {
  // Missing or null options give the defaults, with sidecar false.
  if (value == nullptr || value->is_null()) return {};
  const json::Fields fields(*value, "struct CommandOptions");
  ExecuteOptions options;
  options.cwd = fields.get<std::optional<std::string>>("cwd");
  if (const json::Value* env = fields.find("env"); env != nullptr && !env->is_null()) {
    if (!env->is_object()) json::fail_type(*env, "a map");
    VariableList variables;
    // The page's order: of two equal names the later one wins.
    for (const auto& member : env->as_object()) {
      variables.emplace_back(member.key, json::read_as<std::string>(member.value));
    }
    options.env = std::move(variables);
  }
  options.sidecar = fields.get<std::optional<bool>>("sidecar").value_or(false);
  return options;
}

// A string's UTF-8 bytes, or an array of bytes.
std::string read_buffer(const json::Value& value) {
  // A string is taken as its UTF-8 bytes, while an array is taken as raw bytes, so stdin can
  // receive text that is not UTF-8.
  if (value.is_string()) return value.as_string();
  if (value.is_array()) {
    const auto bytes = json::read_as<std::vector<std::uint8_t>>(value);
    return std::string(bytes.begin(), bytes.end());
  }
  json::fail("data did not match any variant of untagged enum Buffer");
}

Outcome unit_outcome(const Result<Unit>& result) {
  // Errors pass through unchanged; success answers the page with JSON null.
  if (!result) return result.error();
  return JsonText::null();
}

}  // namespace

Execute read_op(const json::Value& message, std::type_identity<Execute>) {
  const json::Fields fields(message, "struct variant ShellCmd::Execute");
  Execute out;
  out.request.program = fields.get<std::string>("program");
  out.request.args = read_arguments(fields.find("args"));
  out.on_event_fn = fields.get<std::uint64_t>("onEventFn");
  out.request.options = read_execute_options(fields.find("options"));
  return out;
}
StdinWrite read_op(const json::Value& message, std::type_identity<StdinWrite>) {
  const json::Fields fields(message, "struct variant ShellCmd::StdinWrite");
  const auto pid = fields.get<std::uint32_t>("pid");
  const json::Value* buffer = fields.find("buffer");
  // The buffer must be present, but an empty string or empty array is accepted.
  if (buffer == nullptr) json::fail_missing("buffer");
  return {pid, read_buffer(*buffer)};
}
KillChild read_op(const json::Value& message, std::type_identity<KillChild>) {
  const json::Fields fields(message, "struct variant ShellCmd::KillChild");
  return {fields.get<std::uint32_t>("pid")};
}
Open read_op(const json::Value& message, std::type_identity<Open>) {
  const json::Fields fields(message, "struct variant ShellCmd::Open");
  return {fields.get<std::string>("path"), fields.get<std::optional<std::string>>("with")};
}

namespace {

// The tag names the page sends in "cmd"; the static_assert rejects a build where any alternative
// of Op lacks an entry.
constexpr OpTable<Op, 4> kOps{{
    op<Op, Execute>("execute"),
    op<Op, StdinWrite>("stdinWrite"),
    op<Op, KillChild>("killChild"),
    op<Op, Open>("open"),
}};
static_assert(kOps.covers_variant());

}  // namespace

Op read_op(const json::Value& message) { return kOps.read(message, "cmd", "internally tagged enum ShellCmd"); }

std::string child_event_json(const ChildEvent& event) {
  // For example {"event":"Stdout","payload":"a line"}, or
  // {"event":"Terminated","payload":{"code":0,"signal":null}} when the child exits; a missing code
  // or signal is written as null.
  std::string out = R"({"event":)";
  json::append_string(out, child_event_name(event.kind));
  out += R"(,"payload":)";
  if (event.kind == ChildEventKind::Terminated) {
    const ExitStatus& status = event.status();
    auto number_or_null = [&](const std::optional<std::int32_t>& number) {
      if (number) {
        json::append_number(out, static_cast<std::int64_t>(*number));
      } else {
        out += "null";
      }
    };
    out += R"({"code":)";
    number_or_null(status.code);
    out += R"(,"signal":)";
    number_or_null(status.signal);
    out += "}";
  } else {
    json::append_string(out, event.text());
  }
  out += "}";
  return out;
}

Outcome run(Op op, const CallContext& context, const ShellModuleDeps& deps) {
  return std::visit(
      overloaded{
          [&](Execute& o) -> Outcome {
            // Every event calls the page's callback in the calling window, which keeps it for
            // as many calls as the child makes.
            ChildEventSink sink = [&loop = deps.loop, window = context.window,
                                   callback = o.on_event_fn](const ChildEvent& event) {
              run_page_script(loop, window, answer_script(callback, child_event_json(event)));
            };
            const ShellDeps shell{deps.scope, deps.sidecars, deps.paths, deps.children};
            auto pid = execute(shell, o.request, std::move(sink));
            if (!pid) return std::move(pid).error();
            // The pid is sent as a bare JSON number.
            return JsonText{std::to_string(*pid)};
          },
          [&](StdinWrite& o) { return unit_outcome(stdin_write(*deps.children, o.pid, std::move(o.bytes))); },
          [&](KillChild& o) { return unit_outcome(kill_child(*deps.children, o.pid)); },
          [&](Open& o) {
            // PATH is read anew on every call, so a change to the host's PATH applies to the next
            // open.
            return unit_outcome(open_path(deps.scope, o.path, o.with, OpenerEnvironment::from_process()));
          },
      },
      op);
}

ModuleEntry module(ShellModuleDeps deps) {
  return {kName, typed_module([](const json::Value& message) { return read_op(message); },
                              [deps](Op op, const CallContext& context) {
                                // Each call gets the copied deps; their references still point at
                                // the originals, which must outlive the module, while the child
                                // registry is shared.
                                return run(std::move(op), context, deps);
                              })};
}

}  // namespace quillory::shell
