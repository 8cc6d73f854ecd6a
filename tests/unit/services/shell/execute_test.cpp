// Real children started through the shell module: their output, input, environment,
// arguments, and their end.
#include <gtest/gtest.h>

#include <cstdlib>

#include "child_events.hpp"
#include "services/shell/shell_operations.hpp"
#include "unit/services/temp_tree.hpp"

// The host's environment is read directly to count the variables a child should inherit.
extern char** environ;

namespace quillory::testing {
namespace {

using shell::ChildEventKind;
using shell::ExecuteRequest;
using shell::ExitStatus;
using Args = std::vector<std::string>;

// "missing" names a file that does not exist, so starting it fails.
shell::CommandScope test_scope() {
  std::map<std::string, shell::ScopedCommand, std::less<>> commands;
  // The children under test are these programs; /bin/sh only ever runs as such a child.
  commands["sh"] = {"/bin/sh"};
  commands["env"] = {"env"};
  commands["printf"] = {"/usr/bin/printf"};
  commands["pwd"] = {"/bin/pwd"};
  commands["missing"] = {"/nonexistent/program"};
  return shell::CommandScope(std::move(commands));
}

// One registry is shared by every child a test starts, and kill_child and stdin_write look
// children up in it by pid.
class ShellExecuteTest : public ::testing::Test {
 protected:
  shell::CommandScope scope = test_scope();
  shell::SidecarList sidecars;
  std::shared_ptr<PathEnvironment> paths = test_environment({});
  std::shared_ptr<shell::ChildRegistry> children = std::make_shared<shell::ChildRegistry>();
  shell::ShellDeps deps{scope, sidecars, *paths, children};

  // Starts `program` and fails the test when it does not start.
  std::uint32_t start(const ChildEventLog& log, std::string program, shell::ArgumentValue args,
                      shell::ExecuteOptions options = {}) {
    auto pid = shell::execute(deps, ExecuteRequest{std::move(program), std::move(args), std::move(options)}, log.sink());
    EXPECT_TRUE(pid.ok()) << (pid.ok() ? "" : pid.error().value());
    return pid.ok() ? *pid : 0;
  }
  // Blocks until "Terminated" arrives and returns every event the child produced.
  std::vector<shell::ChildEvent> run(std::string program, shell::ArgumentValue args, shell::ExecuteOptions options = {}) {
    ChildEventLog log;
    start(log, std::move(program), std::move(args), std::move(options));
    return log.until_terminated();
  }
  static shell::ExecuteOptions with_env(shell::VariableList env) {
    shell::ExecuteOptions options;
    options.env = std::move(env);
    return options;
  }
};

// A default-constructed scope refuses every program. A sidecar that is not in the list gets its
// own text.
TEST_F(ShellExecuteTest, TheEmptyScopeOfThisBuildRefusesEverything) {
  const shell::CommandScope empty;
  const shell::ShellDeps build_deps{empty, sidecars, *paths, children};
  auto normal = shell::execute(build_deps, ExecuteRequest{"ls", Args{"-l"}, {}}, {});
  ASSERT_FALSE(normal.ok());
  EXPECT_EQ(normal.error().value(), "program not allowed on the configured shell scope: ls");

  shell::ExecuteOptions sidecar;
  sidecar.sidecar = true;
  auto side = shell::execute(build_deps, ExecuteRequest{"binaries/tool", {}, sidecar}, {});
  ASSERT_FALSE(side.ok());
  EXPECT_EQ(side.error().value(),
            "sidecar not configured under `bridge.conf.json > bridge > bundle > externalBin`: binaries/tool");

  // Refusals in normal mode do not tell the scope's reason.
  auto unknown = shell::execute(deps, ExecuteRequest{"Sh", {}, {}}, {});
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().value(), "program not allowed on the configured shell scope: Sh");
}

// Output splits on "\n" only, so "\r" stays at the end of "one". The unterminated "tail" is still
// delivered, and stderr arrives separately. Exactly one "Terminated" comes, last, carrying code 7.
TEST_F(ShellExecuteTest, OutputArrivesAsLinesThenTerminated) {
  const auto events = run("sh", Args{"-c", "printf 'one\\r\\ntwo\\n'; printf 'err\\n' >&2; printf tail; exit 7"});
  EXPECT_EQ(texts_of(events, ChildEventKind::Stdout), (Args{"one\r", "two", "tail"}));
  EXPECT_EQ(texts_of(events, ChildEventKind::Stderr), (Args{"err"}));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().status(), (ExitStatus{7, std::nullopt}));
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const auto& event) { return event.kind == ChildEventKind::Terminated; }),
            1);
}

// Octal 377 is a byte that cannot start UTF-8. That line becomes an Error event, and reading
// continues with the next line.
TEST_F(ShellExecuteTest, LineThatIsNotUtf8BecomesAnError) {
  const auto events = run("sh", Args{"-c", "printf 'ok\\n\\377\\nafter\\n'"});
  ASSERT_EQ(events.size(), 4u) << describe(events);
  EXPECT_EQ(events[0].kind, ChildEventKind::Stdout);
  EXPECT_EQ(events[0].text(), "ok");
  EXPECT_EQ(events[1].kind, ChildEventKind::Error);
  EXPECT_EQ(events[1].text(), "invalid UTF-8 sequence of 1 byte at index 0");
  EXPECT_EQ(events[2].kind, ChildEventKind::Stdout);
  EXPECT_EQ(events[2].text(), "after");
  EXPECT_EQ(events[3].status(), (ExitStatus{0, std::nullopt}));
}

// printf applies "%s\n" to each argument, so the output equals args only if every argument reached
// the child untouched by a shell. The empty argument gives an empty line.
TEST_F(ShellExecuteTest, ArgumentsArriveUnchanged) {
  const Args args = {"a b", "'single'", "\"double\"", "$HOME", "`id`", "$(id)", "; rm -rf x", "*", "|&<>", "\\", "", "é"};
  Args with_format = {"%s\\n"};
  with_format.insert(with_format.end(), args.begin(), args.end());
  const auto events = run("printf", with_format);
  EXPECT_EQ(texts_of(events, ChildEventKind::Stdout), args);
  EXPECT_EQ(events.back().status(), (ExitStatus{0, std::nullopt}));
}

// Without the env option, the child starts with no variables, so env prints nothing and
// "Terminated" is the only event.
TEST_F(ShellExecuteTest, WithoutEnvTheChildHasNoVariablesAtAll) {
  const auto events = run("env", {});
  ASSERT_EQ(events.size(), 1u) << describe(events);
  EXPECT_EQ(events.back().status(), (ExitStatus{0, std::nullopt}));
}

// With env, the child inherits every host variable plus the given ones: one line more than the
// host has. A given name replaces the inherited one, so PATH appears only once.
TEST_F(ShellExecuteTest, WithEnvTheChildSeesTheHostsVariablesPlusThose) {
  const auto events = run("env", {}, with_env({{"QUILLORY_ADDED", "1"}}));
  const Args lines = texts_of(events, ChildEventKind::Stdout);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "QUILLORY_ADDED=1"), lines.end());
  std::size_t inherited = 0;
  for (char** item = environ; *item != nullptr; ++item) ++inherited;
  EXPECT_EQ(lines.size(), inherited + 1);

  const auto replaced = texts_of(run("env", {}, with_env({{"PATH", "/nowhere"}})), ChildEventKind::Stdout);
  Args path_lines;
  std::copy_if(replaced.begin(), replaced.end(), std::back_inserter(path_lines),
               [](const std::string& line) { return line.rfind("PATH=", 0) == 0; });
  EXPECT_EQ(path_lines, (Args{"PATH=/nowhere"}));
}

// A name containing "=" is refused before any child starts, with the system's text for an invalid
// argument.
TEST_F(ShellExecuteTest, EnvNamesThatWouldSetAnotherVariableAreRefused) {
  auto pid = shell::execute(deps, ExecuteRequest{"env", {}, with_env({{"A=B", "1"}})}, {});
  ASSERT_FALSE(pid.ok());
  EXPECT_EQ(pid.error().value(), "Invalid argument (os error 22)");
}

TEST_F(ShellExecuteTest, WorkingDirectory) {
  TempTree tree;
  shell::ExecuteOptions options;
  options.cwd = tree.root();
  EXPECT_EQ(texts_of(run("pwd", {}, options), ChildEventKind::Stdout), (Args{tree.root()}));

  // A working folder that does not exist makes execute fail with the system's not-found text.
  options.cwd = tree.path("absent");
  auto pid = shell::execute(deps, ExecuteRequest{"pwd", {}, options}, {});
  ASSERT_FALSE(pid.ok());
  EXPECT_EQ(pid.error().value(), "No such file or directory (os error 2)");
}

TEST_F(ShellExecuteTest, ProgramThatCannotStartRegistersNothing) {
  ChildEventLog log;
  auto pid = shell::execute(deps, ExecuteRequest{"missing", {}, {}}, log.sink());
  ASSERT_FALSE(pid.ok());
  EXPECT_EQ(pid.error().value(), "No such file or directory (os error 2)");
}

// A killed child reports code 1 and no signal. Afterwards the registry no longer holds its pid,
// and kill or write on that pid returns success without effect.
TEST_F(ShellExecuteTest, KilledChildReportsCodeOne) {
  ChildEventLog log;
  const std::uint32_t pid = start(log, "sh", Args{"-c", "echo ready; read line"});
  log.until_line("ready");
  ASSERT_TRUE(shell::kill_child(*children, pid).ok());
  const auto events = log.until_terminated();
  EXPECT_EQ(events.back().status(), (ExitStatus{1, std::nullopt}));
  // The pid is no longer reachable: a second kill and a write are no errors and do nothing.
  EXPECT_TRUE(shell::kill_child(*children, pid).ok());
  EXPECT_TRUE(shell::stdin_write(*children, pid, "x\n").ok());
  EXPECT_EQ(children->find(pid), nullptr);
}

TEST_F(ShellExecuteTest, KillEndsTheChildsOwnChildrenToo) {
  ChildEventLog log;
  // The shell waits for a grandchild that holds the output pipe; the child's end alone
  // would leave the output open and "Terminated" would never come.
  const std::uint32_t pid = start(log, "sh", Args{"-c", "echo ready; sleep 1000; echo never"});
  log.until_line("ready");
  // The kill must reach the sleeping grandchild as well, or this wait would time out.
  ASSERT_TRUE(shell::kill_child(*children, pid).ok());
  EXPECT_EQ(log.until_terminated().back().status(), (ExitStatus{1, std::nullopt}));
}

// Writes reach the child in order. "é" arrives as its two UTF-8 bytes, which od prints in hex
// without needing a newline.
TEST_F(ShellExecuteTest, InputReachesTheChild) {
  ChildEventLog log;
  const std::uint32_t pid = start(log, "sh", Args{"-c", "read line; echo \"got:$line\"; od -An -tx1 -N2"});
  ASSERT_TRUE(shell::stdin_write(*children, pid, "first\n").ok());
  ASSERT_TRUE(shell::stdin_write(*children, pid, "é").ok());
  const auto events = log.until_terminated();
  EXPECT_EQ(texts_of(events, ChildEventKind::Stdout), (Args{"got:first", " c3 a9"}));
  EXPECT_EQ(events.back().status(), (ExitStatus{0, std::nullopt}));
  // Once "Terminated" has come the pid is gone.
  EXPECT_TRUE(shell::stdin_write(*children, pid, "late").ok());
  EXPECT_EQ(children->find(pid), nullptr);
}

// 1 << 20 bytes go to a child that never reads. stdin_write must still return, and other children
// must start, take input and be killed while it is stuck.
TEST_F(ShellExecuteTest, ChildThatNeverReadsItsInputHoldsUpNothing) {
  ChildEventLog stuck;
  const std::uint32_t stuck_pid = start(stuck, "sh", Args{"-c", "echo ready; exec sleep 1000"});
  stuck.until_line("ready");
  // Far more than a pipe holds.
  ASSERT_TRUE(shell::stdin_write(*children, stuck_pid, std::string(1 << 20, 'x')).ok());
  ASSERT_TRUE(shell::stdin_write(*children, stuck_pid, "more").ok());

  // Other children start, take input, end and are killed meanwhile.
  ChildEventLog other;
  const std::uint32_t other_pid = start(other, "sh", Args{"-c", "read line; echo \"$line\""});
  ASSERT_TRUE(shell::stdin_write(*children, other_pid, "second\n").ok());
  EXPECT_EQ(texts_of(other.until_terminated(), ChildEventKind::Stdout), (Args{"second"}));
  ChildEventLog killed;
  const std::uint32_t killed_pid = start(killed, "sh", Args{"-c", "echo ready; read line"});
  killed.until_line("ready");
  ASSERT_TRUE(shell::kill_child(*children, killed_pid).ok());
  killed.until_terminated();

  // The exit path ends the stuck child, and no child may start after it.
  children->kill_all();
  EXPECT_EQ(stuck.until_terminated().back().status(), (ExitStatus{1, std::nullopt}));
  auto late = shell::execute(deps, ExecuteRequest{"sh", Args{"-c", "true"}, {}}, {});
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().value(), "Operation canceled (os error 125)");
  children->reopen();
  EXPECT_EQ(run("sh", Args{"-c", "exit 0"}).back().status(), (ExitStatus{0, std::nullopt}));
}

// A child ended by SIGTERM reports no code and signal 15, unlike a child killed through
// kill_child.
TEST_F(ShellExecuteTest, ChildEndedByAnotherSignalReportsIt) {
  const auto events = run("sh", Args{"-c", "kill -TERM $$"});
  EXPECT_EQ(events.back().status(), (ExitStatus{std::nullopt, 15}));
}

}  // namespace
}  // namespace quillory::testing
