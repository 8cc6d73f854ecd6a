// Module "Process": both ways out end the shell's children first; a restart starts the
// program again without arguments.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "services/process/process_control.hpp"
#include "services/shell/shell_operations.hpp"
#include "unit/services/shell/child_events.hpp"
#include "unit/services/shell/fifo_reader.hpp"
#include "unit/services/temp_tree.hpp"

namespace quillory::testing {
namespace {

using shell::ExitStatus;

// Only "sh" is allowed. The children registry is shared by execute, exit_program and relaunch, so
// the ways out can end what the tests start. The exit hook only records codes.
class ProcessControlTest : public ::testing::Test {
 protected:
  ProcessControlTest() {
    std::map<std::string, shell::ScopedCommand, std::less<>> commands;
    commands["sh"] = {"/bin/sh"};
    scope = shell::CommandScope(std::move(commands));
  }

  // A running child, to be ended by the way out.
  std::uint32_t start_child(const ChildEventLog& log) {
    // The child prints "ready" and then blocks reading its input, so it is still running when the
    // way out is taken.
    auto pid = shell::execute(deps, {"sh", std::vector<std::string>{"-c", "echo ready; read line"}, {}}, log.sink());
    EXPECT_TRUE(pid.ok());
    log.until_line("ready");
    // A failed start returns 0, after the expectation above has already marked the failure.
    return pid.ok() ? *pid : 0;
  }

  shell::CommandScope scope;
  shell::SidecarList sidecars;
  std::shared_ptr<PathEnvironment> paths = test_environment({});
  std::shared_ptr<shell::ChildRegistry> children = std::make_shared<shell::ChildRegistry>();
  shell::ShellDeps deps{scope, sidecars, *paths, children};
  std::vector<std::int32_t> exits;
  process::ExitHook exit_hook = [this](std::int32_t code) { exits.push_back(code); };
};

TEST_F(ProcessControlTest, ExitEndsTheChildrenThenExitsWithTheCode) {
  ChildEventLog log;
  start_child(log);
  // The child is ended before the hook runs. A child ended this way reports code 1 and no signal.
  process::exit_program(*children, -3, exit_hook);
  EXPECT_EQ(exits, (std::vector<std::int32_t>{-3}));
  EXPECT_EQ(log.until_terminated().back().status(), (ExitStatus{1, std::nullopt}));
}

// The script writes its argument count into the FIFO. "0\n" shows it was started with no
// arguments. The children end first, and relaunch then exits with code 0.
TEST_F(ProcessControlTest, RelaunchStartsTheProgramWithoutArguments) {
  TempTree tree;
  FifoReader fifo(tree.path("started"));
  // The stand-in for the program tells how many arguments it was given.
  const std::string program = tree.write("program", "#!/bin/sh\necho \"$#\" > '" + fifo.path() + "'\n");
  ::chmod(program.c_str(), 0755);

  ChildEventLog log;
  start_child(log);
  // The first field is the file that is run; the second, program_path, must be present for a
  // restart to be tried at all.
  ASSERT_TRUE(process::relaunch(*children, exit_hook, {program, "/opt/quillory/quillory"}).ok());
  EXPECT_EQ(log.until_terminated().back().status(), (ExitStatus{1, std::nullopt}));
  EXPECT_EQ(fifo.read_one_writer(), std::optional<std::string>("0\n"));
  EXPECT_EQ(exits, (std::vector<std::int32_t>{0}));
}

// Without program_path, nothing is started, so even a nonexistent executable does not fail, and
// the program exits with 0.
TEST_F(ProcessControlTest, RelaunchWithoutTheProgramsPathOnlyExits) {
  ASSERT_TRUE(process::relaunch(*children, exit_hook, {"/nonexistent/program", std::nullopt}).ok());
  EXPECT_EQ(exits, (std::vector<std::int32_t>{0}));
}

// When the executable cannot start, relaunch reports an error and does not call the hook. The
// children it already ended stay ended, and the registry still accepts new ones.
TEST_F(ProcessControlTest, RelaunchThatCannotStartKeepsRunning) {
  ChildEventLog log;
  start_child(log);
  auto outcome = process::relaunch(*children, exit_hook, {"/nonexistent/program", "/nonexistent/program"});
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().value(), "application failed to start");
  EXPECT_TRUE(exits.empty());
  // The children stay ended, and new ones may start.
  EXPECT_EQ(log.until_terminated().back().status(), (ExitStatus{1, std::nullopt}));
  ChildEventLog next;
  start_child(next);
  // Ends the second child so that no child outlives the test.
  process::exit_program(*children, 0, exit_hook);
  next.until_terminated();
}

// this_program runs "/proc/self/exe" and keeps, as program_path, an absolute path to an existing
// regular file.
TEST(RelaunchTarget, ThisProgramRunsItsOwnFile) {
  const auto target = process::RelaunchTarget::this_program();
  EXPECT_EQ(target.executable, "/proc/self/exe");
  ASSERT_TRUE(target.program_path.has_value());
  EXPECT_EQ(target.program_path->front(), '/');
  EXPECT_TRUE(std::filesystem::is_regular_file(*target.program_path)) << *target.program_path;
}

}  // namespace
}  // namespace quillory::testing
