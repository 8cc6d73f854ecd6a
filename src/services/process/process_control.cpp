/*
 * Ends or restarts the program, always ending the shell module's children through the registry
 * before the exit hook runs. A restart spawns its target detached and, when that spawn fails,
 * reopens the registry so the still-running process can start children again.
 */
#include "services/process/process_control.hpp"

#include <filesystem>
#include <system_error>

#include "services/shell/process_spawn.hpp"

namespace quillory::process {

void exit_program(shell::ChildRegistry& children, std::int32_t code, const ExitHook& exit) {
  children.kill_all();
  exit(code);
}

RelaunchTarget RelaunchTarget::this_program() {
  constexpr const char* kSelf = "/proc/self/exe";
  std::error_code failure;
  auto path = std::filesystem::canonical(kSelf, failure);
  // When canonical fails the target has no program path, so relaunch skips the spawn and only
  // exits.
  if (failure) return {kSelf, std::nullopt};
  return {kSelf, path.string()};
}

Result<Unit> relaunch(shell::ChildRegistry& children, const ExitHook& exit, const RelaunchTarget& target) {
  children.kill_all();
  if (target.program_path) {
    shell::DetachedLaunch launch;
    launch.executable = target.executable;
    launch.argv = {*target.program_path};
    if (!shell::spawn_detached(launch)) {
      // This process goes on; so may the page's use of the shell module.
      children.reopen();
      return Error::other("application failed to start");
    }
  }
  exit(0);
  return Unit{};
}

}  // namespace quillory::process
