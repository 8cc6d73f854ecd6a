// The command scope that start-up builds from the configuration's shell scope settings.
#include <gtest/gtest.h>

#include "services/shell/scope_settings.hpp"

namespace quillory::testing {
namespace {

using shell::ArgumentValue;

// Only the command list and the open pattern are set; every other setting keeps its default.
ShellScopeSettings settings_with(std::vector<NamedCommandSetting> commands, std::optional<std::string> open = {}) {
  ShellScopeSettings settings;
  settings.named_commands = std::move(commands);
  settings.open_pattern = std::move(open);
  return settings;
}

TEST(ShellScopeSettings, NamedCommandsBecomeTheScope) {
  // "any" has no argument rules, so its arguments pass unchanged. "ruled" has a fixed "-v" at
  // position 0 and a regex-checked argument at position 1.
  const auto scope = shell::build_command_scope(settings_with({
      {"any", "/bin/echo", false, std::nullopt},
      {"ruled", "/bin/ls", false, std::vector<CommandArgumentSetting>{{false, "-v"}, {true, "[a-z]+"}}},
  }));
  ASSERT_TRUE(scope.ok()) << scope.error().value();
  struct Case {
    std::string_view name;
    ArgumentValue args;
    std::string outcome;  // the program and arguments joined by blanks, or the refusal
  };
  // A single string is one argument. With rules, position 0 becomes the fixed "-v" whatever was
  // given, position 1 must satisfy the regex, and arguments beyond the rules are dropped, as "x"
  // and "dropped" show.
  const Case cases[] = {
      {"any", std::vector<std::string>{"a", "b c"}, "/bin/echo a b c"},
      {"any", std::string("one"), "/bin/echo one"},
      {"ruled", std::vector<std::string>{"x", "abc", "dropped"}, "/bin/ls -v abc"},
      {"ruled", std::vector<std::string>{"x", "ABC"},
       "Scoped command argument at position 1 was found, but failed regex validation [a-z]+"},
      {"ruled", std::vector<std::string>{"x"},
       "Scoped command argument at position 1 must match regex validation [a-z]+ but it was not found"},
      {"missing", std::monostate{}, "Scoped command missing not found"},
  };
  for (const auto& c : cases) {
    auto prepared = scope->prepare(c.name, c.args);
    std::string outcome;
    if (prepared) {
      outcome = prepared->program;
      for (const auto& arg : prepared->args) outcome += " " + arg;
    } else {
      outcome = prepared.error().value();
    }
    EXPECT_EQ(outcome, c.outcome) << c.name;
  }
  // No open pattern in the settings leaves the scope without one, so the default pattern applies.
  EXPECT_FALSE(scope->open_pattern().has_value());
}

// Default settings name no command, so even "sh" is not prepared.
TEST(ShellScopeSettings, TheShippedSettingsGiveTheEmptyScope) {
  const auto scope = shell::build_command_scope(ShellScopeSettings{});
  ASSERT_TRUE(scope.ok());
  EXPECT_FALSE(scope->prepare("sh", std::monostate{}).ok());
  EXPECT_FALSE(scope->open_pattern().has_value());
}

TEST(ShellScopeSettings, AnExpressionThatDoesNotCompileStopsTheBuild) {
  // A bad expression fails the whole build, whether it is the open pattern or an argument rule
  // such as the reversed range "[z-a]".
  EXPECT_FALSE(shell::build_command_scope(settings_with({}, "(unclosed")).ok());
  EXPECT_FALSE(shell::build_command_scope(settings_with({{"bad", "x", false,
                                                          std::vector<CommandArgumentSetting>{{true, "[z-a]"}}}}))
                   .ok());
  const auto with_pattern = shell::build_command_scope(settings_with({}, "^https://example\\.com/"));
  ASSERT_TRUE(with_pattern.ok());
  // The pattern keeps its source text exactly as configured, backslashes included.
  EXPECT_EQ(with_pattern->open_pattern()->source(), "^https://example\\.com/");
}

}  // namespace
}  // namespace quillory::testing
