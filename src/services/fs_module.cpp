/*
 * Turns an Fs message into a typed operation and runs it against the file system operations.
 * read_op reads the "cmd" tag and fills one Op alternative, refusing any path with a ".."
 * component before anything runs. The module's handler then builds an FsContext from the shared
 * state on every call, and run dispatches the Op. run turns each result into JSON text or an
 * error.
 */
#include "services/fs_module.hpp"

#include "services/fs_operations.hpp"
#include "services/path_rules.hpp"
#include "services/path_scope.hpp"

namespace quillory::fs_api {
namespace {

// The index of each name is the case number in read_op, and the names follow the order of the Op
// alternatives.
constexpr std::string_view kNames[] = {"readFile",  "readTextFile", "writeFile",  "readDir",   "copyFile",
                                       "createDir", "removeDir",    "removeFile", "renameFile"};

std::string safe_path(const json::Fields& fields, std::string_view name) {
  std::string path = fields.get<std::string>(name);
  // This refusal happens at parse time, before any base directory or scope is consulted, and it
  // applies to every path field, both sides of a copy or rename included.
  if (paths::has_parent_component(path)) json::fail(std::string(kTraversalRefusal));
  return path;
}

FileOptions file_options(const json::Fields& fields) {
  const json::Value* value = fields.find("options");
  // Absent or null options give no base directory.
  if (value == nullptr || value->is_null()) return {};
  json::Fields options(*value, "struct FileOperationOptions");
  return {options.get<std::optional<BaseDirectory>>("dir")};
}

DirOptions dir_options(const json::Fields& fields) {
  const json::Value* value = fields.find("options");
  if (value == nullptr || value->is_null()) return {};
  json::Fields options(*value, "struct DirOperationOptions");
  // "recursive" defaults to false when it is absent or null.
  return {options.get<std::optional<BaseDirectory>>("dir"),
          options.get<std::optional<bool>>("recursive").value_or(false)};
}

Outcome unit_outcome(const Result<Unit>& result) {
  // Every operation with no value reports success as JSON null.
  if (!result) return result.error();
  return JsonText::null();
}

// Each alternative calls its matching operation with the base directory taken from its options.
// Operations that return data encode it here, and the rest go through unit_outcome.
Outcome run(Op& op, const FsContext& context) {
  return std::visit(
      [&](auto& args) -> Outcome {
        using T = std::decay_t<decltype(args)>;
        if constexpr (std::is_same_v<T, ReadFile>) {
          auto bytes = read_file(context, args.path, args.options.dir);
          if (!bytes) return std::move(bytes).error();
          JsonText out;
          // Room is reserved up front at four characters per byte plus two, so 1000 bytes reserve
          // 4002.
          out.text.reserve(bytes->size() * 4 + 2);
          json::append_bytes(out.text, bytes.value());
          return out;
        } else if constexpr (std::is_same_v<T, ReadTextFile>) {
          auto text = read_text_file(context, args.path, args.options.dir);
          if (!text) return std::move(text).error();
          return JsonText{json::quote(text.value())};
        } else if constexpr (std::is_same_v<T, WriteFile>) {
          return unit_outcome(write_file(context, args.path, args.contents, args.options.dir));
        } else if constexpr (std::is_same_v<T, ReadDir>) {
          auto entries = read_dir(context, args.path, args.options.dir, args.options.recursive);
          if (!entries) return std::move(entries).error();
          JsonText out;
          append_disk_entries(out.text, entries.value());
          return out;
        } else if constexpr (std::is_same_v<T, CopyFile>) {
          return unit_outcome(copy_file(context, args.source, args.destination, args.options.dir));
        } else if constexpr (std::is_same_v<T, CreateDir>) {
          return unit_outcome(create_dir(context, args.path, args.options.dir, args.options.recursive));
        } else if constexpr (std::is_same_v<T, RemoveDir>) {
          return unit_outcome(remove_dir(context, args.path, args.options.dir, args.options.recursive));
        } else if constexpr (std::is_same_v<T, RemoveFile>) {
          return unit_outcome(remove_file(context, args.path, args.options.dir));
        } else {
          // RenameFile is the only alternative left after the eight checks above.
          return unit_outcome(rename_file(context, args.old_path, args.new_path, args.options.dir));
        }
      },
      op);
}

}  // namespace

Op read_op(const json::Value& message) {
  // read_tag gives the position of the "cmd" value in kNames. Each case builds Fields for its
  // variant under a name used in error contexts.
  const std::size_t index = json::read_tag(message, "cmd", kNames, "internally tagged enum FsCmd");
  switch (index) {
    case 0: {
      json::Fields fields(message, "struct variant FsCmd::ReadFile");
      return ReadFile{safe_path(fields, "path"), file_options(fields)};
    }
    case 1: {
      json::Fields fields(message, "struct variant FsCmd::ReadTextFile");
      return ReadTextFile{safe_path(fields, "path"), file_options(fields)};
    }
    case 2: {
      json::Fields fields(message, "struct variant FsCmd::WriteFile");
      std::string path = safe_path(fields, "path");
      // The parser packs a byte array into one node, so this is a copy, not a walk per byte.
      auto contents = fields.get<std::vector<std::uint8_t>>("contents");
      return WriteFile{std::move(path), std::move(contents), file_options(fields)};
    }
    case 3: {
      json::Fields fields(message, "struct variant FsCmd::ReadDir");
      return ReadDir{safe_path(fields, "path"), dir_options(fields)};
    }
    case 4: {
      json::Fields fields(message, "struct variant FsCmd::CopyFile");
      std::string source = safe_path(fields, "source");
      std::string destination = safe_path(fields, "destination");
      return CopyFile{std::move(source), std::move(destination), file_options(fields)};
    }
    case 5: {
      json::Fields fields(message, "struct variant FsCmd::CreateDir");
      return CreateDir{safe_path(fields, "path"), dir_options(fields)};
    }
    case 6: {
      json::Fields fields(message, "struct variant FsCmd::RemoveDir");
      return RemoveDir{safe_path(fields, "path"), dir_options(fields)};
    }
    case 7: {
      json::Fields fields(message, "struct variant FsCmd::RemoveFile");
      return RemoveFile{safe_path(fields, "path"), file_options(fields)};
    }
    // Index 8, "renameFile", the last name in kNames.
    default: {
      json::Fields fields(message, "struct variant FsCmd::RenameFile");
      std::string old_path = safe_path(fields, "oldPath");
      std::string new_path = safe_path(fields, "newPath");
      return RenameFile{std::move(old_path), std::move(new_path), file_options(fields)};
    }
  }
}

ModuleEntry module(std::shared_ptr<SharedState> state) {
  return {"Fs", typed_module(read_op, [state](Op op, const CallContext& context) -> Outcome {
            // The state may be null or hold no record. In that case the process-wide environment
            // is used.
            auto env = state ? state->get<PathEnvironment>() : nullptr;
            if (!env) env = PathEnvironment::process();
            // Looked up on every call, so a scope installed or replaced later applies to the next
            // call. Without one the context carries a null scope, which permits nothing.
            auto file_scope = state ? state->get<FsScope>() : nullptr;
            const FsContext fs_context{*env, context.config->identifier,
                                       file_scope ? &file_scope->scope : nullptr};
            return run(op, fs_context);
          })};
}

}  // namespace quillory::fs_api
