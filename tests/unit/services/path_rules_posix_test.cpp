// The POSIX path rules the program runs with: "/" separates, a backslash is part of a name.
#include <gtest/gtest.h>

#include "services/path/path_module.hpp"
#include "services/paths/path_rules.hpp"

namespace quillory::testing {
namespace {

// The POSIX rule set shared by every test in this file.
const paths::PathRules& posix = paths::posix_rules();

// An absolute second argument replaces the base, and an empty one leaves a single trailing slash.
// "C:\x" and "\x" are not absolute here, so they are appended as ordinary names.
TEST(PosixPathRules, AppendAndAbsolute) {
  EXPECT_EQ(posix.append_path("/a", "b/c"), "/a/b/c");
  EXPECT_EQ(posix.append_path("/a/", "b"), "/a/b");
  EXPECT_EQ(posix.append_path("/a", "/b"), "/b");
  EXPECT_EQ(posix.append_path("/tmp", ""), "/tmp/");
  EXPECT_EQ(posix.append_path("/tmp/", ""), "/tmp/");
  EXPECT_EQ(posix.append_path("/a", "C:\\x"), "/a/C:\\x");
  EXPECT_TRUE(posix.is_absolute("/usr"));
  EXPECT_FALSE(posix.is_absolute("C:\\x"));
  EXPECT_FALSE(posix.is_absolute("\\x"));
  EXPECT_FALSE(posix.is_absolute(""));
}

// normalize leaves "a\..\b" untouched because a backslash is part of a name. join does not restart
// at "/b" and drops the trailing slash, while resolve does restart at "/x" and then applies "..",
// giving "/x/z". The parent of "/" is an error.
TEST(PosixPathRules, Operations) {
  EXPECT_EQ(path_api::normalize(posix, "a/./b/../c/"), "a/c/");
  EXPECT_EQ(path_api::normalize(posix, "./"), "/");
  EXPECT_EQ(path_api::normalize(posix, "../.."), "");
  EXPECT_EQ(path_api::normalize(posix, "a\\..\\b"), "a\\..\\b");
  EXPECT_EQ(path_api::join(posix, {"a", "/b", "c/"}), "a/b/c");
  EXPECT_EQ(path_api::join(posix, {}), ".");
  EXPECT_EQ(path_api::resolve(posix, "/work", {"/x", "y", "..", "z"}).value(), "/x/z");
  EXPECT_EQ(path_api::resolve(posix, "/work", {"a", "/b"}).value(), "/b");
  EXPECT_EQ(path_api::resolve(posix, "/work", {"a"}).value(), "/work/a");
  EXPECT_EQ(path_api::dirname(posix, "/a/b.txt").value(), "/a");
  EXPECT_EQ(path_api::dirname(posix, "/a").value(), "/");
  EXPECT_EQ(path_api::dirname(posix, "b.txt").value(), "");
  EXPECT_EQ(path_api::dirname(posix, "/").error().value(), "Path Error: Couldn't get the parent directory");
  EXPECT_EQ(path_api::basename(posix, "/a/b.txt", std::string(".txt")).value(), "b");
  EXPECT_EQ(path_api::basename(posix, "/a/x\\y", std::nullopt).value(), "x\\y");
  EXPECT_EQ(path_api::extname(posix, "/a/b.tar.gz").value(), "gz");
}

// rebuild drops empty and "." components but keeps "..". confine_relative turns the root into
// "_root_" and ".." into "_up_". has_parent_component looks for an exact ".." component between
// either separator; "...", "a..b", ".. " and percent-encoded dots do not count.
TEST(PosixPathRules, RebuildAndTraversalComponents) {
  EXPECT_EQ(paths::rebuild(posix, "/a//b/./c/"), "/a/b/c");
  EXPECT_EQ(paths::rebuild(posix, "/a/../b"), "/a/../b");
  EXPECT_EQ(paths::rebuild(posix, "./a"), "a");
  EXPECT_EQ(paths::confine_relative(posix, "/../a/./b"), "_root_/_up_/a/b");
  const std::vector<std::pair<std::string, bool>> cases = {
      {"..", true},          {"../x", true},     {"a/..", true},       {"a/../b", true},   {"a\\..\\b", true},
      {"a/..\\b", true},     {"/d/..", true},    {"a..b", false},      {"...", false},     {"a/.../b", false},
      {"%2e%2e/x", false},   {"..a/b", false},   {".. /x", false},     {"", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(paths::has_parent_component(path), expected) << path;
}

}  // namespace
}  // namespace quillory::testing
