/*
 * Builds the CommandScope from the configured settings. Each named command allows any arguments
 * unless it lists them. When it does, each listed argument becomes either fixed text or a compiled
 * validator, kept in the configured order. The first expression that fails to compile returns its
 * error at once, and everything built so far is dropped.
 */
#include "services/shell/scope_settings.hpp"

namespace quillory::shell {

Result<CommandScope> build_command_scope(const ShellScopeSettings& settings) {
  std::map<std::string, ScopedCommand, std::less<>> commands;
  for (const NamedCommandSetting& setting : settings.named_commands) {
    ScopedCommand command{setting.program, setting.sidecar, AnyArguments{}};
    if (setting.args) {
      std::vector<ArgumentRule> rules;
      rules.reserve(setting.args->size());
      for (const CommandArgumentSetting& arg : *setting.args) {
        if (!arg.validator) {
          rules.emplace_back(FixedArgument{arg.text});
          continue;
        }
        auto validator = Pattern::compile(arg.text);
        if (!validator) return std::move(validator).error();
        rules.emplace_back(ValidatedArgument{std::move(validator).value()});
      }
      command.args = std::move(rules);
    }
    // Of two settings with the same name, the later one replaces the earlier.
    commands[setting.name] = std::move(command);
  }
  std::optional<Pattern> open_pattern;
  if (settings.open_pattern) {
    auto compiled = Pattern::compile(*settings.open_pattern);
    if (!compiled) return std::move(compiled).error();
    open_pattern = std::move(compiled).value();
  }
  return CommandScope(std::move(commands), std::move(open_pattern));
}

}  // namespace quillory::shell
