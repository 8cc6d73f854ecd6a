// Module "Os" on this build: the built-for names, the kernel's release and the temporary folder.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include "services/os/os_info.hpp"
#include "unit/services/temp_tree.hpp"

namespace quillory::testing {
namespace {

// These expectations hold only for an x86_64 Linux build.
TEST(OsInfo, NamesOfThisBuild) {
  EXPECT_EQ(os::platform(), "linux");
  EXPECT_EQ(os::os_type(), "Linux");
  EXPECT_EQ(os::arch(), "x86_64");
}

// The mappings can be checked on any build because they take the system and processor names as
// input; "AMD64" and "x86_64" both give "x86_64".
TEST(OsInfo, NamesOfOtherBuilds) {
  const std::vector<std::tuple<const char*, const char*, const char*>> systems = {
      {"Linux", "linux", "Linux"}, {"Windows", "win32", "Windows_NT"}, {"Darwin", "darwin", "Darwin"}};
  for (const auto& [system, platform, type] : systems) {
    EXPECT_EQ(os::platform_for_system(system), platform);
    EXPECT_EQ(os::os_type_for_system(system), type);
  }
  EXPECT_EQ(os::arch_for_processor("AMD64"), "x86_64");
  EXPECT_EQ(os::arch_for_processor("x86_64"), "x86_64");
  EXPECT_EQ(os::arch_for_processor("aarch64"), "aarch64");
}

// The expected value comes from uname on the machine running the test, so the check does not
// depend on a fixed kernel.
TEST(OsInfo, VersionIsTheRunningKernelsRelease) {
  struct utsname names {};
  ASSERT_EQ(::uname(&names), 0);
  EXPECT_EQ(os::version(), names.release);
}

// TMPDIR is returned as given, trailing slash included; without it the result is "/tmp". A lone
// 0xFF byte is not valid UTF-8, so that value is refused with an error.
TEST(OsInfo, TempdirIsTheTempBaseDirectory) {
  EXPECT_EQ(*os::tempdir(*test_environment({{"TMPDIR", "/var/tmp/q/"}})), "/var/tmp/q/");
  EXPECT_EQ(*os::tempdir(*test_environment({})), "/tmp");
  auto bad = os::tempdir(*test_environment({{"TMPDIR", "/tmp/\xff"}}));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().value(), "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace quillory::testing
