/*
 * Puts the Path operations on the bridge. read_op looks up the "cmd" tag in kOps, and the matching
 * per-type overload reads that operation's fields. The lambda in module runs the operation with
 * the environment from the deps and the caller's identifier, then turns the PathValue into JSON
 * text. A string becomes a quoted JSON string and a bool becomes true or false.
 */
#include "services/path/path_module.hpp"

#include "base/overloaded.hpp"
#include "bridge/op_table.hpp"

namespace quillory::path_api {

// "path" is required. A missing "directory" leaves it unset, and the choice of base is then left
// to resolve_in_base.
ResolvePath read_op(const json::Value& message, std::type_identity<ResolvePath>) {
  const json::Fields fields(message, "struct variant PathCmd::ResolvePath");
  return {fields.get<std::string>("path"), fields.get<std::optional<BaseDirectory>>("directory")};
}
Resolve read_op(const json::Value& message, std::type_identity<Resolve>) {
  return {json::Fields(message, "struct variant PathCmd::Resolve").get<std::vector<std::string>>("paths")};
}
Normalize read_op(const json::Value& message, std::type_identity<Normalize>) {
  return {json::Fields(message, "struct variant PathCmd::Normalize").get<std::string>("path")};
}
Join read_op(const json::Value& message, std::type_identity<Join>) {
  return {json::Fields(message, "struct variant PathCmd::Join").get<std::vector<std::string>>("paths")};
}
Dirname read_op(const json::Value& message, std::type_identity<Dirname>) {
  return {json::Fields(message, "struct variant PathCmd::Dirname").get<std::string>("path")};
}
Extname read_op(const json::Value& message, std::type_identity<Extname>) {
  return {json::Fields(message, "struct variant PathCmd::Extname").get<std::string>("path")};
}
Basename read_op(const json::Value& message, std::type_identity<Basename>) {
  // "ext" is optional. basename only strips it when it is present and not empty.
  const json::Fields fields(message, "struct variant PathCmd::Basename");
  return {fields.get<std::string>("path"), fields.get<std::optional<std::string>>("ext")};
}
IsAbsolute read_op(const json::Value& message, std::type_identity<IsAbsolute>) {
  return {json::Fields(message, "struct variant PathCmd::IsAbsolute").get<std::string>("path")};
}

namespace {

// The strings are the tags the page sends in "cmd". The static_assert stops the build when
// covers_variant() is false.
constexpr OpTable<Op, 8> kOps{{
    op<Op, ResolvePath>("resolvePath"),
    op<Op, Resolve>("resolve"),
    op<Op, Normalize>("normalize"),
    op<Op, Join>("join"),
    op<Op, Dirname>("dirname"),
    op<Op, Extname>("extname"),
    op<Op, Basename>("basename"),
    op<Op, IsAbsolute>("isAbsolute"),
}};
static_assert(kOps.covers_variant());

}  // namespace

Op read_op(const json::Value& message) { return kOps.read(message, "cmd", "internally tagged enum PathCmd"); }

ModuleEntry module(PathDeps deps) {
  return {kName, typed_module([](const json::Value& message) { return read_op(message); },
                              [deps](const Op& op, const CallContext& context) -> Outcome {
                                // The identifier comes from the caller's config, not from the
                                // module's deps, so it can differ between calls.
                                auto value = run(op, deps.env, context.config->identifier);
                                // Errors pass straight to the page, and only a value is converted.
                                if (!value) return std::move(value).error();
                                return std::visit(overloaded{
                                                      [](const std::string& text) { return JsonText{json::quote(text)}; },
                                                      [](bool flag) { return JsonText{flag ? "true" : "false"}; },
                                                  },
                                                  value.value());
                              })};
}

}  // namespace quillory::path_api
