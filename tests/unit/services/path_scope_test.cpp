// The path scope on this machine's file system: canonical forms, links, the "[x]" folder,
// denied patterns, and traversal spellings.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "host/shared_state.hpp"
#include "services/paths/path_scope.hpp"
#include "temp_tree.hpp"

namespace quillory::testing {
namespace {

// Each test gets a fresh temporary tree and an empty scope. tree.write and tree.mkdir create
// entries and return their full paths; tree.path only builds a path under the root, so it can name
// things that do not exist.
class PathScopeTest : public ::testing::Test {
 protected:
  TempTree tree;
  PathScope scope;
};

// An empty scope has no entry to match, so even the tree root and the empty string are refused.
TEST_F(PathScopeTest, EmptyScopePermitsNothing) {
  const std::string file = tree.write("d/x.txt", "x");
  EXPECT_FALSE(scope.permits(file));
  EXPECT_FALSE(scope.permits(tree.root()));
  EXPECT_FALSE(scope.permits(""));
}

// Spellings that canonicalize to the picked file pass, such as a doubled separator or a "."
// segment. Sibling files fail, and so do paths that differ only in letter case. Adding a file does
// not admit its parent folder "d".
TEST_F(PathScopeTest, PickedFileIsTestedInCanonicalForm) {
  const std::string file = tree.write("d/x.txt", "x");
  tree.write("d/y.txt", "y");
  tree.write("d/X.TXT", "other file, same letters");
  ASSERT_TRUE(scope.add_file(file).ok());
  const std::vector<std::pair<std::string, bool>> cases = {
      {file, true},
      {tree.path("d//x.txt"), true},
      {tree.path("d/./x.txt"), true},
      {tree.path("./d/x.txt"), true},
      {tree.path("d/y.txt"), false},
      // Linux file systems tell case apart: this is another file, and it is not permitted.
      {tree.path("d/X.TXT"), false},
      {tree.path("D/x.txt"), false},
      // The rebuilt form drops a trailing separator; opening it as a folder then fails.
      {tree.path("d/x.txt/"), true},
      {tree.path("d"), false},
  };
  // Streaming the path into the expectation names the failing case in the output.
  for (const auto& [path, expected] : cases) EXPECT_EQ(scope.permits(path), expected) << path;
}

// A picked path that does not exist cannot be resolved through the file system, yet it must still
// pass when spelled exactly as added. It must keep passing after the file is created there.
TEST_F(PathScopeTest, MissingPickedPathPassesOnlyAsWritten) {
  const std::string file = tree.path("d/new.txt");
  tree.mkdir("d");
  ASSERT_TRUE(scope.add_file(file).ok());
  EXPECT_TRUE(scope.permits(file));
  // Changing the case names another file that does not exist, so this spelling does not match.
  EXPECT_FALSE(scope.permits(tree.path("d/NEW.txt")));
  // Created later, it is still the same path.
  tree.write("d/new.txt", "now here");
  EXPECT_TRUE(scope.permits(file));
}

// The flat folder admits itself and its direct entries, including the subfolder's own path, but
// nothing inside that subfolder. The recursive one admits any depth, even paths not created yet.
// "dd/a.txt" shows that the match respects segment boundaries: folder "d" does not admit "dd".
TEST_F(PathScopeTest, FolderWithAndWithoutSubfolders) {
  const std::string folder = tree.mkdir("d");
  tree.write("d/sub/a.txt", "a");
  // A second scope lets each case be checked against both modes in one loop.
  PathScope recursive;
  ASSERT_TRUE(scope.add_folder(folder, false).ok());
  ASSERT_TRUE(recursive.add_folder(folder, true).ok());
  struct Case {
    std::string path;
    bool flat, deep;
  };
  const std::vector<Case> cases = {
      {folder, true, true},
      {tree.path("d/a.txt"), true, true},
      {tree.path("d/sub"), true, true},
      {tree.path("d/sub/a.txt"), false, true},
      {tree.path("d/sub/deeper/new.txt"), false, true},
      {tree.path("e.txt"), false, false},
      {tree.path("dd/a.txt"), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scope.permits(c.path), c.flat) << c.path;
    EXPECT_EQ(recursive.permits(c.path), c.deep) << c.path;
  }
}

// The folder path is read as a glob pattern, so "[x]" is a character class that matches the single
// name "x". The folder literally named "[x]" and its file are refused, while "x" and its contents
// pass.
TEST_F(PathScopeTest, BracketFolderNameIsPatternSyntax) {
  const std::string bracket = tree.mkdir("[x]");
  tree.write("[x]/a.txt", "a");
  tree.write("x/a.txt", "a");
  ASSERT_TRUE(scope.add_folder(bracket, true).ok());
  EXPECT_FALSE(scope.permits(bracket));
  EXPECT_FALSE(scope.permits(tree.path("[x]/a.txt")));
  EXPECT_TRUE(scope.permits(tree.path("x")));
  EXPECT_TRUE(scope.permits(tree.path("x/a.txt")));
}

// Links are followed before the check. A link whose target stays inside the folder passes. Links
// that lead outside are refused, whether absolute, relative or dangling, and so is a file reached
// through a linked folder that lies outside.
TEST_F(PathScopeTest, LinksLeadingOutOfAnAllowedFolderAreRefused) {
  const std::string allowed = tree.mkdir("allowed");
  const std::string secret = tree.write("outside/secret.txt", "secret");
  tree.write("allowed/sub/ok.txt", "ok");
  tree.link(tree.path("outside"), "allowed/to-outside");
  tree.link(secret, "allowed/secret-link.txt");
  tree.link(tree.path("outside/new.txt"), "allowed/dangling");
  tree.link("../outside/secret.txt", "allowed/relative-link.txt");
  tree.link(tree.path("allowed/sub"), "allowed/to-sub");
  // These two links point at each other, so following them never reaches a real path, and the case
  // below expects a refusal.
  tree.link(tree.path("allowed/loop-b"), "allowed/loop-a");
  tree.link(tree.path("allowed/loop-a"), "allowed/loop-b");
  ASSERT_TRUE(scope.add_folder(allowed, true).ok());
  const std::vector<std::pair<std::string, bool>> cases = {
      {tree.path("allowed/sub/ok.txt"), true},
      {tree.path("allowed/to-sub/ok.txt"), true},  // a link that stays inside
      {tree.path("allowed/to-outside/secret.txt"), false},
      {tree.path("allowed/to-outside/new.txt"), false},  // would create a file outside
      {tree.path("allowed/secret-link.txt"), false},
      {tree.path("allowed/relative-link.txt"), false},
      {tree.path("allowed/dangling"), false},  // writing would create outside/new.txt
      {tree.path("allowed/loop-a"), false},
      {secret, false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(scope.permits(path), expected) << path;
}

// ".." segments are applied before comparing, even through a folder that does not exist, and even
// when the target file is missing. Percent escapes and backslashes are not separators on Linux, so
// those spellings stay inside. A path with an embedded NUL is refused in either position.
TEST_F(PathScopeTest, TraversalSpellingsStayInside) {
  const std::string allowed = tree.mkdir("allowed");
  tree.write("outside/secret.txt", "secret");
  ASSERT_TRUE(scope.add_folder(allowed, true).ok());
  const std::vector<std::pair<std::string, bool>> cases = {
      {tree.path("allowed/../outside/secret.txt"), false},
      {tree.path("allowed/missing/../../outside/secret.txt"), false},
      {tree.path("allowed/missing/../../outside/new.txt"), false},
      {tree.path("allowed/./../outside/secret.txt"), false},
      // On Linux these are ordinary names inside the folder.
      {tree.path("allowed/%2e%2e/outside/secret.txt"), true},
      {tree.path("allowed/..\\outside\\secret.txt"), true},
      {tree.path("allowed/a..b.txt"), true},
      // The system would stop at the NUL and see another path than the one checked.
      {tree.path("allowed/x") + std::string("\0/../../outside/secret.txt", 27), false},
      {tree.path("outside/secret.txt") + std::string("\0", 1) + "/allowed", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(scope.permits(path), expected) << path;
}

// A folder added through a link admits both the link's spelling and the real folder's, including
// files not yet created under the link.
TEST_F(PathScopeTest, FolderAddedThroughALinkAdmitsBothSpellings) {
  tree.write("real/a.txt", "a");
  const std::string link = tree.link(tree.path("real"), "linked");
  ASSERT_TRUE(scope.add_folder(link, true).ok());
  EXPECT_TRUE(scope.permits(tree.path("linked/a.txt")));
  EXPECT_TRUE(scope.permits(tree.path("real/a.txt")));
  EXPECT_TRUE(scope.permits(tree.path("linked/new.txt")));
}

TEST_F(PathScopeTest, DeniedPatternsWinEvenOverLaterAdditions) {
  const std::string secret = tree.write("d/secret/key.txt", "k");
  tree.write("d/open.txt", "o");
  auto env = test_environment({{"HOME", tree.root()}});
  ScopePatterns configured{{tree.path("d/**")}, {tree.path("d/secret/**"), "$RUNTIME/**"}};
  ASSERT_TRUE(build_path_scope(scope, configured, *env, "com.tarvel.member").ok());
  EXPECT_TRUE(scope.permits(tree.path("d/open.txt")));
  EXPECT_FALSE(scope.permits(secret));
  ASSERT_TRUE(scope.add_file(secret).ok());
  EXPECT_FALSE(scope.permits(secret));
}

// "$APP" expands to a folder under HOME's ".config", named by the identifier given as the last
// argument. A single "*" matches one level only, so the nested file fails.
TEST_F(PathScopeTest, ConfiguredEntriesExpandLocationVariables) {
  auto env = test_environment({{"HOME", tree.root()}});
  const std::string app = tree.mkdir(".config/com.tarvel.member");
  tree.write(".config/com.tarvel.member/data.bin", "d");
  ScopePatterns configured{{"$APP/*", "$RUNTIME/*"}, {}};  // no runtime folder: entry skipped
  ASSERT_TRUE(build_path_scope(scope, configured, *env, "com.tarvel.member").ok());
  EXPECT_TRUE(scope.permits(app + "/data.bin"));
  EXPECT_FALSE(scope.permits(app + "/sub/data.bin"));
}

// "a***" is refused with kind InvalidGlobPattern. The message gives the index of the path's last
// character: for a path 20 characters long, the position is 19. A lone "[" in a configured pattern
// also makes build_path_scope fail.
TEST_F(PathScopeTest, BadPatternIsReportedAndPartOfThePairStays) {
  auto added = scope.add_file(tree.path("a***"));
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.error().kind(), ErrorKind::InvalidGlobPattern);
  const std::string position = std::to_string(tree.path("a***").size() - 1);
  EXPECT_EQ(added.error().value(), "invalid glob pattern: Pattern syntax error near position " + position +
                                       ": wildcards are either regular `*` or recursive `**`");
  PathScope built;
  ScopePatterns configured{{tree.path("[")}, {}};
  EXPECT_EQ(build_path_scope(built, configured, *test_environment({}), "id").error().kind(),
            ErrorKind::InvalidGlobPattern);
}

// Listeners receive each added path as given, file or folder. After unlisten with the id that
// listen returned, further additions are not reported.
TEST_F(PathScopeTest, ListenersHearAdditions) {
  std::vector<std::string> heard;
  const auto id = scope.listen([&](const std::string& path) { heard.push_back(path); });
  ASSERT_TRUE(scope.add_file(tree.path("a")).ok());
  ASSERT_TRUE(scope.add_folder(tree.path("b"), true).ok());
  scope.unlisten(id);
  ASSERT_TRUE(scope.add_file(tree.path("c")).ok());
  EXPECT_EQ(heard, (std::vector<std::string>{tree.path("a"), tree.path("b")}));
}

// build_path_scopes yields two scopes, files and assets. Widening adds the same entry to both:
// here a file, and a folder without subfolders. An invalid pattern such as "bad[" makes widening
// fail.
TEST_F(PathScopeTest, InstallAndWidenBothScopes) {
  auto env = test_environment({{"HOME", tree.root()}});
  auto config = make_builtin_config("https://app.example.test/");
  auto built = build_path_scopes(*config, *env);
  ASSERT_TRUE(built.ok());
  PathScopes& scopes = *built.value();
  const std::string file = tree.write("picked.txt", "p");
  const std::string folder = tree.mkdir("dropped");
  EXPECT_FALSE(scopes.files.permits(file));
  ASSERT_TRUE(scopes.widen_with_file(file).ok());
  ASSERT_TRUE(scopes.widen_with_folder(folder, false).ok());
  // Both scopes must agree after each widening, including the flat folder's refusal of nested
  // entries.
  for (const PathScope* s : {&scopes.files, &scopes.assets}) {
    EXPECT_TRUE(s->permits(file));
    EXPECT_TRUE(s->permits(folder + "/entry.txt"));
    EXPECT_FALSE(s->permits(folder + "/sub/entry.txt"));
  }
  EXPECT_FALSE(scopes.widen_with_file(tree.path("bad[")).ok());
}

}  // namespace
}  // namespace quillory::testing
