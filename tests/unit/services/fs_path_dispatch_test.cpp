// The "Fs" and "Path" modules end to end in the core: envelope in, answer script out.
#include <gtest/gtest.h>

#include "bridge/answer.hpp"
#include "json/write.hpp"
#include "services/fs/fs_module.hpp"
#include "services/paths/path_scope.hpp"
#include "unit/support/dispatch_fixture.hpp"
#include "temp_tree.hpp"

namespace quillory::testing {
namespace {

// Expected answer scripts: code 2 carries a refusal's text as a JSON string, while code 1 carries
// a result's JSON text as it is.
std::string rejected(std::string_view text) { return answer_script(2, json::quote(text)); }
std::string resolved(std::string_view json_text) { return answer_script(1, json_text); }

class FsPathDispatch : public DispatchFixture {
 protected:
  // HOME is the tree root and TMPDIR is /tmp before the scopes are built from the fixture's
  // config, so base directories resolve inside the test tree. If building fails the test fails,
  // and state.scopes is not assigned.
  FsPathDispatch() {
    state.env = test_environment({{"HOME", tree.root()}, {"TMPDIR", "/tmp"}});
    auto scopes = build_path_scopes(*config, *state.env);
    EXPECT_TRUE(scopes.ok());
    if (scopes) state.scopes = std::move(scopes).value();
  }
  // Wraps a message in a call to module Fs or Path and returns the answer script the dispatcher
  // produces.
  std::string fs(std::string_view message) { return send(module_call("Fs", message)); }
  std::string path(std::string_view message) { return send(module_call("Path", message)); }
  static std::string quoted(std::string_view text) { return json::quote(text); }

  TempTree tree;
};

TEST_F(FsPathDispatch, EmptyScopeRefusesAndWidenedScopeServes) {
  const std::string file = tree.write("d/x.txt", "hi");
  tree.write("d/sub/y.txt", "y");
  EXPECT_EQ(fs(R"({"cmd":"readTextFile","path":)" + quoted(file) + "}"),
            rejected("path not allowed on the configured scope: " + file));
  ASSERT_TRUE(state.scopes->widen_with_folder(tree.path("d"), false).ok());
  // "options":null is accepted just like a missing options field.
  EXPECT_EQ(fs(R"({"cmd":"readTextFile","path":)" + quoted(file) + R"(,"options":null})"), resolved("\"hi\""));
  const std::string written = tree.path("d/w.bin");
  // contents is a JSON array of bytes, and readFile answers with the same array form.
  EXPECT_EQ(fs(R"({"cmd":"writeFile","path":)" + quoted(written) + R"(,"contents":[0,1,255],"options":{}})"),
            resolved("null"));
  EXPECT_EQ(fs(R"({"cmd":"readFile","path":)" + quoted(written) + "}"), resolved("[0,1,255]"));
  EXPECT_EQ(fs(R"({"cmd":"readDir","path":)" + quoted(tree.path("d/sub")) + R"(,"options":{"recursive":false}})"),
            resolved(R"([{"path":)" + quoted(tree.path("d/sub/y.txt")) + R"(,"name":"y.txt"}])"));
  EXPECT_EQ(fs(R"({"cmd":"removeFile","path":)" + quoted(written) + "}"), resolved("null"));
}

TEST_F(FsPathDispatch, TraversalIsRefusedInEveryPathField) {
  const std::string refusal(fs_api::kTraversalRefusal);
  const std::string d = tree.mkdir("d");
  ASSERT_TRUE(state.scopes->widen_with_folder(d, true).ok());
  const std::vector<std::string> messages = {
      R"({"cmd":"readFile","path":")" + d + R"(/../outside.txt"})",
      R"({"cmd":"readTextFile","path":"..\\x"})",
      R"({"cmd":"writeFile","path":")" + d + R"(/sub/..","contents":[]})",
      R"({"cmd":"readDir","path":")" + d + R"(/..\\"})",
      R"({"cmd":"copyFile","source":")" + d + R"(/a","destination":")" + d + R"(/../b"})",
      R"({"cmd":"copyFile","source":")" + d + R"(/../a","destination":")" + d + R"(/b"})",
      R"({"cmd":"createDir","path":"..","options":{"recursive":true}})",
      R"({"cmd":"removeDir","path":")" + d + R"(/a/../../"})",
      R"({"cmd":"removeFile","path":")" + d + R"(\\..\\x"})",
      R"({"cmd":"renameFile","oldPath":")" + d + R"(/a","newPath":")" + d + R"(/../b"})",
      R"({"cmd":"renameFile","oldPath":")" + d + R"(/../a","newPath":")" + d + R"(/b"})",
      R"({"cmd":"readFile","path":"\u002e\u002e/x"})",
  };
  for (const auto& message : messages) EXPECT_EQ(fs(message), rejected(refusal)) << message;
  // Names that only look like traversal are names inside the folder.
  EXPECT_EQ(fs(R"({"cmd":"readFile","path":")" + d + R"(/a..b.txt"})"),
            rejected("path: " + d + "/a..b.txt: No such file or directory (os error 2)"));
  // Percent-encoded dots are not decoded, so the name reaches the disk unchanged and fails only
  // with ENOENT.
  EXPECT_EQ(fs(R"({"cmd":"readFile","path":")" + d + R"(/%2e%2e/secret"})"),
            rejected("path: " + d + "/%2e%2e/secret: No such file or directory (os error 2)"));
}

TEST_F(FsPathDispatch, ReaderFailures) {
  // An unknown command is refused with the full list of accepted commands.
  EXPECT_EQ(fs(R"({"cmd":"nope"})"),
            rejected("unknown variant `nope`, expected one of `readFile`, `readTextFile`, `writeFile`, `readDir`, "
                     "`copyFile`, `createDir`, `removeDir`, `removeFile`, `renameFile`"));
  // 256 is outside the byte range, so the contents array is refused while it is being read.
  EXPECT_EQ(fs(R"({"cmd":"writeFile","path":"/x","contents":[1,256]})"),
            rejected("invalid value: integer `256`, expected u8"));
  EXPECT_EQ(fs(R"({"cmd":"writeFile","path":"/x"})"), rejected("missing field `contents`"));
  EXPECT_EQ(path(R"({"cmd":"nope"})"),
            rejected("unknown variant `nope`, expected one of `resolvePath`, `resolve`, `normalize`, `join`, "
                     "`dirname`, `extname`, `basename`, `isAbsolute`"));
}

TEST_F(FsPathDispatch, PathOperations) {
  const std::string app = tree.path(".config/com.tarvel.member/");
  // The expected results show the resolution: 18 is the app folder, 19 its logs/ folder, 20 TMPDIR
  // and 11 HOME. 14 has no folder here. A null directory returns the path untouched, without
  // normalising it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"cmd":"resolvePath","path":"","directory":18})", resolved(quoted(app))},
      {R"({"cmd":"resolvePath","path":"","directory":19})", resolved(quoted(app + "logs/"))},
      {R"({"cmd":"resolvePath","path":"","directory":20})", resolved("\"/tmp/\"")},
      {R"({"cmd":"resolvePath","path":"sub/x.txt","directory":11})", resolved(quoted(tree.path("sub/x.txt")))},
      {R"({"cmd":"resolvePath","path":"a/../b","directory":null})", resolved("\"a/../b\"")},
      {R"({"cmd":"resolvePath","path":"x","directory":14})",
       rejected("Path Error: unable to determine base dir path")},
      {R"({"cmd":"normalize","path":"a/./b/../c/"})", resolved("\"a/c/\"")},
      {R"({"cmd":"join","paths":["a","","b"]})", resolved("\"a/b\"")},
      {R"({"cmd":"resolve","paths":["/x","y","..","z"]})", resolved("\"/x/z\"")},
      {R"({"cmd":"dirname","path":"/"})", rejected("Path Error: Couldn't get the parent directory")},
      {R"({"cmd":"extname","path":".profile"})", rejected("Path Error: Couldn't get the extension of the file")},
      {R"({"cmd":"basename","path":"/a/x.txt.txt","ext":".txt"})", resolved("\"x\"")},
      {R"({"cmd":"isAbsolute","path":"/usr"})", resolved("true")},
  };
  for (const auto& [message, expected] : cases) EXPECT_EQ(path(message), expected) << message;
  std::string all;
  // Builds "`1`, `2`, … `20`", the accepted directory numbers; 0 in Path and 21 in Fs options are
  // both out of range.
  for (int i = 1; i <= 20; ++i) all += (i > 1 ? ", `" : "`") + std::to_string(i) + "`";
  EXPECT_EQ(path(R"({"cmd":"resolvePath","path":"","directory":0})"),
            rejected("invalid value: integer `0`, expected one of " + all));
  EXPECT_EQ(fs(R"({"cmd":"readFile","path":"x","options":{"dir":21}})"),
            rejected("invalid value: integer `21`, expected one of " + all));
}

}  // namespace
}  // namespace quillory::testing
