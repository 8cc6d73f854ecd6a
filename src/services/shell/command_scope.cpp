/*
 * Checks a page's execute request against the configured commands: find looks the name up and
 * requires its sidecar flag to match the mode asked for, then the command's argument rules turn
 * the page's arguments into the final list. Without rules any arguments pass unchanged; with rules
 * each position gets either fixed text or the page's item checked against a whole-string pattern.
 * Sidecar commands also take their program path from the matched sidecar entry.
 */
#include "services/shell/command_scope.hpp"

#include "services/shell/sidecar.hpp"

namespace quillory::shell {
namespace {

std::vector<std::string> any_arguments(const ArgumentValue& args) {
  if (const auto* one = std::get_if<std::string>(&args)) return {*one};
  if (const auto* list = std::get_if<std::vector<std::string>>(&args)) return *list;
  // No arguments (monostate) give an empty list.
  return {};
}

Result<std::vector<std::string>> ruled_arguments(std::string_view name, const std::vector<ArgumentRule>& rules,
                                                 const ArgumentValue& args) {
  // A static empty list gives items somewhere to point when the page passed nothing.
  static const std::vector<std::string> kNoItems;
  const std::vector<std::string>* items = &kNoItems;
  // A single string is accepted only when empty, and then counts as no items; for example, args
  // "x" with rules fails here.
  if (const auto* one = std::get_if<std::string>(&args)) {
    if (!one->empty()) {
      return Error::other("Scoped command " + std::string(name) + " received arguments in an unexpected format");
    }
  } else if (const auto* list = std::get_if<std::vector<std::string>>(&args)) {
    items = list;
  }
  std::vector<std::string> out;
  out.reserve(rules.size());
  for (std::size_t index = 0; index < rules.size(); ++index) {
    // Fixed text fills this position; the page's item at the same index is skipped, not shifted
    // along.
    if (const auto* fixed = std::get_if<FixedArgument>(&rules[index])) {
      out.push_back(fixed->text);
      continue;
    }
    const Pattern& validator = std::get<ValidatedArgument>(rules[index]).validator;
    const std::string position = std::to_string(index);
    // Example: rules [fixed "-v", pattern] with items ["a"] fail here at position 1, since index 1
    // is past the only item.
    if (index >= items->size()) {
      return Error::other("Scoped command argument at position " + position + " must match regex validation " +
                          validator.source() + " but it was not found");
    }
    const std::string& item = (*items)[index];
    if (!validator.matches_whole(item)) {
      return Error::other("Scoped command argument at position " + position +
                          " was found, but failed regex validation " + validator.source());
    }
    // Items beyond the rule count are dropped, so the output has exactly one entry per rule.
    out.push_back(item);
  }
  return out;
}

}  // namespace

Result<std::vector<std::string>> apply_argument_rules(std::string_view name, const ArgumentRules& rules,
                                                      const ArgumentValue& args) {
  if (const auto* list = std::get_if<std::vector<ArgumentRule>>(&rules)) return ruled_arguments(name, *list, args);
  return any_arguments(args);
}

Result<const ScopedCommand*> CommandScope::find(std::string_view name, bool sidecar) const {
  auto it = commands_.find(name);
  if (it == commands_.end()) return Error::other("Scoped command " + std::string(name) + " not found");
  if (it->second.sidecar != sidecar) {
    return Error::other("The scoped command was called with the improper sidecar flag set");
  }
  return &it->second;
}

Result<PreparedCommand> CommandScope::prepare(std::string_view name, const ArgumentValue& args) const {
  auto command = find(name, false);
  if (!command) return std::move(command).error();
  auto arguments = apply_argument_rules(name, (*command)->args, args);
  if (!arguments) return std::move(arguments).error();
  return PreparedCommand{(*command)->program, std::move(arguments).value()};
}

Result<PreparedCommand> CommandScope::prepare_sidecar(std::string_view name, const ArgumentValue& args,
                                                      std::string_view sidecar_entry,
                                                      const PathEnvironment& paths) const {
  auto command = find(name, true);
  if (!command) return std::move(command).error();
  // Arguments are checked before the sidecar path is built, so an argument error is reported ahead
  // of a path error.
  auto arguments = apply_argument_rules(name, (*command)->args, args);
  if (!arguments) return std::move(arguments).error();
  auto program = sidecar_program_path(sidecar_entry, paths);
  if (!program) {
    return Error::other("The scoped sidecar command was validated, but failed to create the path to the command: " +
                        program.error().value());
  }
  return PreparedCommand{std::move(program).value(), std::move(arguments).value()};
}

}  // namespace quillory::shell
