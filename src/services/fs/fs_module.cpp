/*
 * Turns a JSON message into one of the Fs operations and runs it against the file scope. read_op
 * reads the tag "cmd" through the kOps table and builds the matching struct, checking each path
 * field for a parent component on the way. run then visits the variant, calls the matching
 * operation from fs_ops and turns its result into JSON text or an error. module ties the two
 * halves together, building a fresh FsContext for each call from the dependencies it captured and
 * the caller's config identifier.
 */
#include "services/fs/fs_module.hpp"

#include "base/overloaded.hpp"
#include "bridge/op_table.hpp"
#include "services/fs/fs_ops.hpp"
#include "services/paths/path_rules.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory::fs_api {
namespace {

// Every path field of every operation goes through here, so a path with a parent component fails
// the whole message with kTraversalRefusal while it is read, before any operation is built or run.
std::string safe_path(const json::Fields& fields, std::string_view name) {
  std::string path = fields.get<std::string>(name);
  if (paths::has_parent_component(path)) json::fail(std::string(kTraversalRefusal));
  return path;
}

// An absent or null "options" field gives the default, which has no base directory.
FileOptions file_options(const json::Fields& fields) {
  const json::Value* value = fields.find("options");
  if (value == nullptr || value->is_null()) return {};
  json::Fields options(*value, "struct FileOperationOptions");
  return {options.get<std::optional<BaseDirectory>>("dir")};
}

// As for files, but "recursive" is read too, and it is false when it or the whole options object
// is missing.
DirOptions dir_options(const json::Fields& fields) {
  const json::Value* value = fields.find("options");
  if (value == nullptr || value->is_null()) return {};
  json::Fields options(*value, "struct DirOperationOptions");
  return {options.get<std::optional<BaseDirectory>>("dir"),
          options.get<std::optional<bool>>("recursive").value_or(false)};
}

// Operations that produce nothing answer with JSON null on success and pass their error through
// unchanged.
Outcome unit_outcome(const Result<Unit>& result) {
  if (!result) return result.error();
  return JsonText::null();
}

}  // namespace

ReadFile read_op(const json::Value& message, std::type_identity<ReadFile>) {
  const json::Fields fields(message, "struct variant FsCmd::ReadFile");
  return {safe_path(fields, "path"), file_options(fields)};
}
ReadTextFile read_op(const json::Value& message, std::type_identity<ReadTextFile>) {
  const json::Fields fields(message, "struct variant FsCmd::ReadTextFile");
  return {safe_path(fields, "path"), file_options(fields)};
}
WriteFile read_op(const json::Value& message, std::type_identity<WriteFile>) {
  const json::Fields fields(message, "struct variant FsCmd::WriteFile");
  std::string path = safe_path(fields, "path");
  // The parser packs a byte array into one node, so this is a copy, not a walk per byte.
  auto contents = fields.get<std::vector<std::uint8_t>>("contents");
  return {std::move(path), std::move(contents), file_options(fields)};
}
ReadDir read_op(const json::Value& message, std::type_identity<ReadDir>) {
  const json::Fields fields(message, "struct variant FsCmd::ReadDir");
  return {safe_path(fields, "path"), dir_options(fields)};
}
// Both paths are checked, source first, so a parent component in either refuses the whole copy
// before it is built.
CopyFile read_op(const json::Value& message, std::type_identity<CopyFile>) {
  const json::Fields fields(message, "struct variant FsCmd::CopyFile");
  std::string source = safe_path(fields, "source");
  std::string destination = safe_path(fields, "destination");
  return {std::move(source), std::move(destination), file_options(fields)};
}
CreateDir read_op(const json::Value& message, std::type_identity<CreateDir>) {
  const json::Fields fields(message, "struct variant FsCmd::CreateDir");
  return {safe_path(fields, "path"), dir_options(fields)};
}
RemoveDir read_op(const json::Value& message, std::type_identity<RemoveDir>) {
  const json::Fields fields(message, "struct variant FsCmd::RemoveDir");
  return {safe_path(fields, "path"), dir_options(fields)};
}
RemoveFile read_op(const json::Value& message, std::type_identity<RemoveFile>) {
  const json::Fields fields(message, "struct variant FsCmd::RemoveFile");
  return {safe_path(fields, "path"), file_options(fields)};
}
RenameFile read_op(const json::Value& message, std::type_identity<RenameFile>) {
  const json::Fields fields(message, "struct variant FsCmd::RenameFile");
  std::string old_path = safe_path(fields, "oldPath");
  std::string new_path = safe_path(fields, "newPath");
  return {std::move(old_path), std::move(new_path), file_options(fields)};
}

namespace {

// Each alternative goes to its fs_ops function with the base directory from its options. Reads are
// written out as JSON: a byte array, a quoted string or a list of entries. The others answer
// through unit_outcome.
Outcome run(Op& op, const FsContext& context) {
  return std::visit(
      overloaded{
          [&](ReadFile& o) -> Outcome {
            auto bytes = read_file(context, o.path, o.options.dir);
            if (!bytes) return std::move(bytes).error();
            JsonText out;
            json::append_bytes(out.text, bytes.value());
            return out;
          },
          [&](ReadTextFile& o) -> Outcome {
            auto text = read_text_file(context, o.path, o.options.dir);
            if (!text) return std::move(text).error();
            return JsonText{json::quote(text.value())};
          },
          [&](WriteFile& o) { return unit_outcome(write_file(context, o.path, o.contents, o.options.dir)); },
          [&](ReadDir& o) -> Outcome {
            auto entries = read_dir(context, o.path, o.options.dir, o.options.recursive);
            if (!entries) return std::move(entries).error();
            JsonText out;
            append_disk_entries(out.text, entries.value());
            return out;
          },
          [&](CopyFile& o) { return unit_outcome(copy_file(context, o.source, o.destination, o.options.dir)); },
          [&](CreateDir& o) { return unit_outcome(create_dir(context, o.path, o.options.dir, o.options.recursive)); },
          [&](RemoveDir& o) { return unit_outcome(remove_dir(context, o.path, o.options.dir, o.options.recursive)); },
          [&](RemoveFile& o) { return unit_outcome(remove_file(context, o.path, o.options.dir)); },
          [&](RenameFile& o) { return unit_outcome(rename_file(context, o.old_path, o.new_path, o.options.dir)); },
      },
      op);
}

// One row per alternative of Op, nine in all, pairing the "cmd" value a message carries with the
// struct read_op builds for it. The static_assert below stops the build whenever covers_variant is
// false.
constexpr OpTable<Op, 9> kOps{{
    op<Op, ReadFile>("readFile"),
    op<Op, ReadTextFile>("readTextFile"),
    op<Op, WriteFile>("writeFile"),
    op<Op, ReadDir>("readDir"),
    op<Op, CopyFile>("copyFile"),
    op<Op, CreateDir>("createDir"),
    op<Op, RemoveDir>("removeDir"),
    op<Op, RemoveFile>("removeFile"),
    op<Op, RenameFile>("renameFile"),
}};
static_assert(kOps.covers_variant());

}  // namespace

Op read_op(const json::Value& message) { return kOps.read(message, "cmd", "internally tagged enum FsCmd"); }

// deps is captured by value, but FsDeps holds only references. Each call passes the file scope by
// its address, so the context it builds always has a scope.
ModuleEntry module(FsDeps deps) {
  return {kName, typed_module([](const json::Value& message) { return read_op(message); },
                              [deps](Op op, const CallContext& context) -> Outcome {
                                return run(op, FsContext{deps.env, context.config->identifier, &deps.files});
                              })};
}

}  // namespace quillory::fs_api
