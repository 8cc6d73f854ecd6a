#pragma once
// Which programs the page may run, and with which arguments: the named commands of the
// built-in configuration, and the pattern that paths handed to the system opener must match.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "services/shell/pattern.hpp"

namespace quillory {
class PathEnvironment;
}

namespace quillory::shell {

// A rule for one argument position: a fixed text (the page's item there is ignored), or a
// validator that the page's item must match as a whole.
struct FixedArgument {
  std::string text;
};
struct ValidatedArgument {
  Pattern validator;
};
using ArgumentRule = std::variant<FixedArgument, ValidatedArgument>;

// The page may pass any arguments.
struct AnyArguments {};
using ArgumentRules = std::variant<AnyArguments, std::vector<ArgumentRule>>;

struct ScopedCommand {
  std::string program;  // a path, or a bare name found on PATH
  bool sidecar = false;
  ArgumentRules args = AnyArguments{};
};

// The `args` of an execute request: none, one argument, or a list.
using ArgumentValue = std::variant<std::monostate, std::string, std::vector<std::string>>;

struct PreparedCommand {
  std::string program;
  std::vector<std::string> args;
};

class CommandScope {
 public:
  // The empty scope: no named command, no open pattern.
  CommandScope() = default;
  CommandScope(std::map<std::string, ScopedCommand, std::less<>> commands,
               std::optional<Pattern> open_pattern = std::nullopt)
      : commands_(std::move(commands)), open_pattern_(std::move(open_pattern)) {}

  // Any thread. The program and arguments of the named command `name` in normal mode, or the
  // scope's reason for refusing them.
  Result<PreparedCommand> prepare(std::string_view name, const ArgumentValue& args) const;
  // Any thread. The same in sidecar mode: `sidecar_entry` is the item of the sidecar list that
  // the request matched, and the program is that entry's file name in the program's folder.
  Result<PreparedCommand> prepare_sidecar(std::string_view name, const ArgumentValue& args,
                                          std::string_view sidecar_entry, const PathEnvironment& paths) const;

  const std::optional<Pattern>& open_pattern() const { return open_pattern_; }

 private:
  Result<const ScopedCommand*> find(std::string_view name, bool sidecar) const;

  std::map<std::string, ScopedCommand, std::less<>> commands_;
  std::optional<Pattern> open_pattern_;
};

// The arguments that `rules` make of the page's `args` for the command `name`.
Result<std::vector<std::string>> apply_argument_rules(std::string_view name, const ArgumentRules& rules,
                                                      const ArgumentValue& args);

}  // namespace quillory::shell
