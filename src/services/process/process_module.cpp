/*
 * Turns a bridge message into one of two process operations and runs it against the shell child
 * registry and the host's exit hook. The message's "cmd" tag picks the operation through a
 * two-entry table, and "exit" also reads an "exitCode" field. Both operations return an Unanswered
 * error, so the page gets no reply.
 */
#include "services/process/process_module.hpp"

#include "base/overloaded.hpp"
#include "bridge/op_table.hpp"

namespace quillory::process {

Relaunch read_op(const json::Value&, std::type_identity<Relaunch>) { return {}; }
Exit read_op(const json::Value& message, std::type_identity<Exit>) {
  const json::Fields fields(message, "struct variant ProcessCmd::Exit");
  return {fields.get<std::int32_t>("exitCode")};
}

namespace {

constexpr OpTable<Op, 2> kOps{{
    op<Op, Relaunch>("relaunch"),
    op<Op, Exit>("exit"),
}};
static_assert(kOps.covers_variant());

}  // namespace

Op read_op(const json::Value& message) { return kOps.read(message, "cmd", "internally tagged enum ProcessCmd"); }

Outcome run(const Op& op, const ProcessDeps& deps) {
  return std::visit(overloaded{
                        [&](const Relaunch&) -> Outcome {
                          auto relaunched = relaunch(deps.children, deps.exit);
                          if (!relaunched) return Error(ErrorKind::Unanswered, relaunched.error().value());
                          // Reached only when the exit hook returns instead of ending the process.
                          return Error(ErrorKind::Unanswered);
                        },
                        [&](const Exit& o) -> Outcome {
                          exit_program(deps.children, o.exit_code, deps.exit);
                          return Error(ErrorKind::Unanswered);
                        },
                    },
                    op);
}

ModuleEntry module(ProcessDeps deps) {
  // The lambda copies deps, but its exit member is a reference, so the host's hook must outlive
  // the module.
  return {kName, typed_module([](const json::Value& message) { return read_op(message); },
                              [deps](Op op, const CallContext&) { return run(op, deps); })};
}

}  // namespace quillory::process
