// The environment rule of children.
#include <gtest/gtest.h>

#include "services/shell/process_spawn.hpp"

namespace quillory::testing {
namespace {

using shell::child_environment;
using shell::VariableList;
using Items = std::vector<std::string>;

// The host environment is given in environ form, a list ended by nullptr. Entries such as "EMPTY="
// and "ODD" without "=" are passed through as they are.
TEST(ChildEnvironment, Table) {
  const char* inherited[] = {"HOME=/home/u", "PATH=/bin", "EMPTY=", "ODD", nullptr};
  struct Case {
    const char* label;
    std::optional<VariableList> added;
    Items expected;
  };
  // An absent list gives an empty environment, but an empty list gives the host's entries. A host
  // entry with the same name as an added one is removed, and added ones follow in the order given.
  // So PATH and EMPTY move to the end, and of two added A's only the later survives.
  const std::vector<Case> cases = {
      {"absent: nothing at all", std::nullopt, {}},
      {"empty: the host's own", VariableList{}, {"HOME=/home/u", "PATH=/bin", "EMPTY=", "ODD"}},
      {"added after the host's", VariableList{{"A", "1"}}, {"HOME=/home/u", "PATH=/bin", "EMPTY=", "ODD", "A=1"}},
      {"same name replaces", VariableList{{"PATH", "/x"}, {"EMPTY", "now"}},
       {"HOME=/home/u", "ODD", "PATH=/x", "EMPTY=now"}},
      {"a later one of the same name wins", VariableList{{"A", "1"}, {"A", "2"}},
       {"HOME=/home/u", "PATH=/bin", "EMPTY=", "ODD", "A=2"}},
      {"values keep = and spaces", VariableList{{"V", "a=b c"}},
       {"HOME=/home/u", "PATH=/bin", "EMPTY=", "ODD", "V=a=b c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(child_environment(c.added, inherited), c.expected) << c.label;
}

}  // namespace
}  // namespace quillory::testing
