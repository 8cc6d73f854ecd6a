/*
 * Puts the Os questions on the bridge. Each message's "cmd" tag picks one of five argument-less
 * operations through kOps. run answers each one with a JSON string built from os_info, and only
 * tempdir can fail. module captures the deps by copy and pairs the reader with run.
 */
#include "services/os/os_module.hpp"

#include "base/overloaded.hpp"
#include "bridge/op_table.hpp"
#include "services/os/os_info.hpp"

namespace quillory::os {

// The operations take no arguments: the tag alone names them.
template <class T>
Op read_op(const json::Value&, std::type_identity<T>) {
  // Only the tag matters, so the message body is ignored and a default value is built.
  return T{};
}

namespace {

// The strings are the "cmd" tags. The static_assert stops the build when covers_variant() is
// false.
constexpr OpTable<Op, 5> kOps{{
    op<Op, Platform>("platform"),
    op<Op, Version>("version"),
    op<Op, OsType>("osType"),
    op<Op, Arch>("arch"),
    op<Op, Tempdir>("tempdir"),
}};
static_assert(kOps.covers_variant());

// Wraps a value as a quoted JSON string, so each successful answer reaches the page as a string.
Outcome text(std::string_view value) { return JsonText{json::quote(value)}; }

}  // namespace

Op read_op(const json::Value& message) { return kOps.read(message, "cmd", "internally tagged enum OsCmd"); }

Outcome run(const Op& op, const OsDeps& deps) {
  return std::visit(overloaded{
                        [](const Platform&) { return text(platform()); },
                        [](const Version&) { return text(version()); },
                        [](const OsType&) { return text(os_type()); },
                        [](const Arch&) { return text(arch()); },
                        [&](const Tempdir&) -> Outcome {
                          auto folder = tempdir(deps.paths);
                          // The error reaches the page as the Outcome and no text is sent.
                          if (!folder) return std::move(folder).error();
                          return text(*folder);
                        },
                    },
                    op);
}

ModuleEntry module(OsDeps deps) {
  return {kName, typed_module([](const json::Value& message) { return read_op(message); },
                              [deps](Op op, const CallContext&) { return run(op, deps); })};
}

}  // namespace quillory::os
