// The command scope's rules and the exact texts of its refusals.
#include <gtest/gtest.h>

#include "services/shell/command_scope.hpp"
#include "services/shell/sidecar.hpp"
#include "unit/services/temp_tree.hpp"

namespace quillory::testing {
namespace {

using shell::AnyArguments;
using shell::ArgumentRule;
using shell::ArgumentValue;
using shell::CommandScope;
using shell::FixedArgument;
using shell::Pattern;
using shell::ScopedCommand;
using shell::ValidatedArgument;
using Args = std::vector<std::string>;

// Shorthand for patterns known to compile.
Pattern compiled(const char* source) { return std::move(Pattern::compile(source)).value(); }

// A ScopedCommand holds a program, a sidecar flag and an argument rule. AnyArguments passes
// whatever the caller gives; a rule list fixes or validates each position. "tool" carries the
// sidecar flag, so it can only be prepared in sidecar mode.
CommandScope sample_scope() {
  std::map<std::string, ScopedCommand, std::less<>> commands;
  commands["anything"] = ScopedCommand{"/usr/bin/anything", false, AnyArguments{}};
  commands["checked"] = ScopedCommand{
      "checked-program", false,
      std::vector<ArgumentRule>{FixedArgument{"-v"}, ValidatedArgument{compiled("[a-z]+")}}};
  commands["fixed-only"] = ScopedCommand{"fixed", false, std::vector<ArgumentRule>{FixedArgument{"--version"}}};
  commands["tool"] = ScopedCommand{"unused", true, std::vector<ArgumentRule>{FixedArgument{"run"}}};
  return CommandScope(std::move(commands));
}

// Renders a prepared command as "program|arg|arg", or as "!" followed by the error text, so each
// case is one string comparison.
std::string outcome(const Result<shell::PreparedCommand>& prepared) {
  if (!prepared) return "!" + prepared.error().value();
  std::string out = prepared->program;
  for (const auto& arg : prepared->args) out += "|" + arg;
  return out;
}

// Against a rule list, a fixed rule replaces the caller's value ("x" becomes "-v") and extra
// arguments are dropped. A missing validated argument and a failing one give different texts. A
// single string is refused for "checked" but accepted for "fixed-only". Names are case sensitive.
TEST(CommandScope, PreparesOrRefusesWithTheScopeTexts) {
  const CommandScope scope = sample_scope();
  struct Case {
    const char* name;
    ArgumentValue args;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"anything", std::monostate{}, "/usr/bin/anything"},
      {"anything", std::string("one arg"), "/usr/bin/anything|one arg"},
      {"anything", Args{"a", "", "b c"}, "/usr/bin/anything|a||b c"},
      {"checked", Args{"x", "abc"}, "checked-program|-v|abc"},
      {"checked", Args{"x", "abc", "dropped"}, "checked-program|-v|abc"},
      {"checked", Args{"x"},
       "!Scoped command argument at position 1 must match regex validation [a-z]+ but it was not found"},
      {"checked", Args{"x", "abc;rm"},
       "!Scoped command argument at position 1 was found, but failed regex validation [a-z]+"},
      {"checked", std::monostate{},
       "!Scoped command argument at position 1 must match regex validation [a-z]+ but it was not found"},
      {"checked", std::string("a"), "!Scoped command checked received arguments in an unexpected format"},
      {"fixed-only", std::monostate{}, "fixed|--version"},
      {"fixed-only", std::string(), "fixed|--version"},
      {"fixed-only", Args{}, "fixed|--version"},
      {"fixed-only", Args{"ignored"}, "fixed|--version"},
      {"missing", std::monostate{}, "!Scoped command missing not found"},
      {"Anything", std::monostate{}, "!Scoped command Anything not found"},
      {"tool", std::monostate{}, "!The scoped command was called with the improper sidecar flag set"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(scope.prepare(c.name, c.args)), c.expected) << c.name;
}

// The sidecar's last path segment is placed next to the running program: "binaries/tool" with
// "/opt/quillory/bin/quillory" yields "/opt/quillory/bin/tool". A command without the sidecar flag
// is refused in this mode.
TEST(CommandScope, SidecarModeFindsTheProgramNextToThisOne) {
  const CommandScope scope = sample_scope();
  auto paths = test_environment({}, "/opt/quillory/bin/quillory");
  EXPECT_EQ(outcome(scope.prepare_sidecar("tool", {}, "binaries/tool", *paths)), "/opt/quillory/bin/tool|run");
  EXPECT_EQ(outcome(scope.prepare_sidecar("anything", {}, "anything", *paths)),
            "!The scoped command was called with the improper sidecar flag set");

  // This environment fails to give the program's own path, and that error's text, "gone", ends the
  // refusal.
  auto lost = std::make_shared<PathEnvironment>([](std::string_view) { return std::nullopt; },
                                                [] { return Result<std::string>(Error::io("gone")); });
  EXPECT_EQ(outcome(scope.prepare_sidecar("tool", {}, "tool", *lost)),
            "!The scoped sidecar command was validated, but failed to create the path to the command: gone");
}

// matches_whole must cover the entire argument: "[a-z]+" refuses "abc def" and "\d{1,3}" refuses
// "1234". finds_in searches anywhere in the text, yet still honours "^".
TEST(CommandScope, ValidatorsMatchTheWholeArgument) {
  const std::vector<std::tuple<const char*, const char*, bool>> cases = {
      {"[a-z]+", "abc", true},
      {"[a-z]+", "abc def", false},
      {"[a-z]+", "-rf", false},
      {"[a-z]+", "", false},
      {"^a", "a", true},
      {"^a", "ab", false},
      {"\\d{1,3}", "123", true},
      {"\\d{1,3}", "1234", false},
      {"(?i)yes|no", "YES", true},
      {"é+", "éé", true},
  };
  for (const auto& [source, text, expected] : cases) {
    EXPECT_EQ(compiled(source).matches_whole(text), expected) << source << " on " << text;
  }
  EXPECT_TRUE(compiled("^https://").finds_in("https://x"));
  EXPECT_FALSE(compiled("^https://").finds_in("x https://"));
  EXPECT_TRUE(compiled("tmp").finds_in("/var/tmp/x"));
}

TEST(CommandScope, BadPatternIsRefusedWhenBuilt) {
  auto pattern = Pattern::compile("(unclosed");
  ASSERT_FALSE(pattern.ok());
  // Only the prefix is fixed, so the rest of the message is not compared.
  EXPECT_EQ(pattern.error().value().rfind("invalid shell scope pattern (unclosed: ", 0), 0u) << pattern.error().value();
}

// A program matches a listed name either exactly or with one trailing extension removed; the whole
// listed path must match. Without a match, find_sidecar returns nullptr, and an empty list finds
// nothing.
TEST(Sidecar, MatchesTheNameWithOrWithoutItsExtension) {
  const shell::SidecarList sidecars = {"binaries/helper", "tool"};
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"binaries/helper", "binaries/helper"},
      {"binaries/helper.exe", "binaries/helper"},
      {"tool.sh", "tool"},
      {"tool", "tool"},
      {"helper", nullptr},
      {"binaries/other", nullptr},
      {".tool", nullptr},
  };
  for (const auto& [program, expected] : cases) {
    const std::string* found = shell::find_sidecar(sidecars, program);
    if (expected == nullptr) {
      EXPECT_EQ(found, nullptr) << program;
    } else {
      ASSERT_NE(found, nullptr) << program;
      EXPECT_EQ(*found, expected) << program;
    }
  }
  EXPECT_EQ(shell::find_sidecar({}, "tool"), nullptr);
}

}  // namespace
}  // namespace quillory::testing
