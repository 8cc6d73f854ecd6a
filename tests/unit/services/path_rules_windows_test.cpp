// The Windows path rules as pure functions, with the examples the path module is known by.
#include <gtest/gtest.h>

#include "services/path/path_module.hpp"
#include "services/paths/path_resolve.hpp"
#include "services/paths/path_rules.hpp"

namespace quillory::testing {
namespace {

// The Windows rule set shared by every test in this file.
const paths::PathRules& win = paths::windows_rules();

// Input text and the exact output expected for it.
struct TextCase {
  std::string input;
  std::string expected;
};

// Rule 2 works on components: "\\?\C:\a\b" plus "..\c\.\d" drops "b" for "..", skips ".", and
// gives "\\?\C:\a\c\d"; ".." at the root stays at the root. Rule 4 appends raw text, adding a
// backslash only when the base has no trailing separator and is not a bare drive like "C:".
TEST(WindowsPathRules, AppendPathFollowsTheFourRules) {
  struct Case {
    std::string base, relative, expected;
  };
  const std::vector<Case> cases = {
      // 1: an absolute path or one with a prefix replaces the base.
      {"C:\\base", "D:\\x", "D:\\x"},
      {"C:\\base", "\\\\srv\\share\\x", "\\\\srv\\share\\x"},
      {"C:\\base", "D:x", "D:x"},
      {"\\\\?\\C:\\base", "\\\\?\\D:\\y", "\\\\?\\D:\\y"},
      // 2: a verbatim base is rebuilt from components.
      {"\\\\?\\C:\\Program Files\\Quillory", "icons\\_up_\\a.png", "\\\\?\\C:\\Program Files\\Quillory\\icons\\_up_\\a.png"},
      {"\\\\?\\C:\\a\\b", "..\\c\\.\\d", "\\\\?\\C:\\a\\c\\d"},
      {"\\\\?\\C:\\a\\b", "x/y", "\\\\?\\C:\\a\\b\\x\\y"},
      {"\\\\?\\C:\\a", "\\x", "\\\\?\\C:\\x"},
      {"\\\\?\\C:\\", "..\\..\\x", "\\\\?\\C:\\x"},
      // 3: a root without a prefix keeps only the base's prefix.
      {"C:\\a\\b", "\\x", "C:\\x"},
      {"\\\\srv\\share\\a", "\\x", "\\\\srv\\share\\x"},
      {"a\\b", "/x", "/x"},
      // 4: text appended after one backslash.
      {"C:\\docs", "sub/x.txt", "C:\\docs\\sub/x.txt"},
      {"C:\\a", "../b", "C:\\a\\../b"},
      {"C:", "x", "C:x"},
      {"C:\\a\\", "x", "C:\\a\\x"},
      {"C:\\a/", "x", "C:\\a/x"},
      {"", "x", "x"},
      {"C:\\a", "", "C:\\a\\"},
      {"\\\\?\\C:\\a", "", "\\\\?\\C:\\a\\"},
      {"C:\\Temp\\", "", "C:\\Temp\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(win.append_path(c.base, c.relative), c.expected) << c.base << " + " << c.relative;
}

// A path needs both a prefix and a root: "C:x" lacks the root and "\x" or "/x" lack the prefix. A
// forward slash after the drive counts as a root, and "\\server\share" is absolute without a
// trailing separator.
TEST(WindowsPathRules, IsAbsoluteNeedsPrefixAndRoot) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"C:\\x", true},   {"\\\\server\\share\\x", true}, {"\\\\?\\C:\\x", true}, {"\\\\server\\share", true},
      {"\\x", false},    {"C:x", false},                 {"/x", false},          {"", false},
      {"/usr", false},   {"C:/x", true},                 {"a\\b", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(win.is_absolute(path), expected) << path;
}

TEST(WindowsPathRules, NormalizeOperation) {
  const std::vector<TextCase> cases = {
      {"a/./b/../c/", "a\\c\\"}, {"", ""},       {".", "."},         {"..", ".."}, {"../..", ""},
      {"C:\\", "C:\\\\"},        {"./", "\\"},   {"C:/a/../b", "C:\\b"}, {"\\\\srv\\share\\a\\..", "\\\\srv\\share\\"},
      {"a\\b\\..\\..\\..", ""},  {"a\\C:\\b", "a\\C:\\b"},
  };
  for (const auto& c : cases) EXPECT_EQ(path_api::normalize(win, c.input), c.expected) << c.input;
}

// Parts are joined as text with backslashes; an empty part adds nothing in the middle, yet a
// leading empty part leaves "\a". A drive inside a later part stays as text, and "y\.." collapses
// during the join.
TEST(WindowsPathRules, JoinAppendsNamesAsText) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"a", "", "b"}, "a\\b"},
      {{}, "."},
      {{"", "a"}, "\\a"},
      {{"a", "C:\\b"}, "a\\C:\\b"},
      {{"C:\\x", "y\\..", "z"}, "C:\\x\\z"},
  };
  for (const auto& [parts, expected] : cases) EXPECT_EQ(path_api::join(win, parts), expected) << expected;
}

// Resolution starts at "C:\work": an empty list gives that folder, an absolute part restarts from
// itself, and two ".." climb from "C:\work\a" to "C:\" before "b" is added.
TEST(WindowsPathRules, ResolveStartsFromTheWorkingFolder) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"C:\\x", "y", "..", "z"}, "C:\\x\\z"},
      {{"a", "D:\\b"}, "D:\\b"},
      {{}, "C:\\work"},
      {{"a", "..", "..", "b"}, "C:\\b"},
  };
  for (const auto& [parts, expected] : cases) {
    auto resolved = path_api::resolve(win, "C:\\work", parts);
    ASSERT_TRUE(resolved.ok());
    EXPECT_EQ(resolved.value(), expected);
  }
}

// A ".profile" name has no extension, while "a." has an empty one. The parent of a bare root, a
// bare drive or empty text is an error, and a path ending in ".." has no basename or extension.
TEST(WindowsPathRules, DirnameExtnameBasename) {
  struct Case {
    std::string op, path;
    std::optional<std::string> ext;
    std::string expected;  // "!" + error text for a failure
  };
  const std::string no_parent = "!Path Error: Couldn't get the parent directory";
  const std::string no_extension = "!Path Error: Couldn't get the extension of the file";
  const std::string no_name = "!Path Error: Couldn't get the basename";
  const std::vector<Case> cases = {
      {"dirname", "C:\\a\\b.txt", {}, "C:\\a"},
      {"dirname", "C:\\a", {}, "C:\\"},
      {"dirname", "C:/a/b.txt", {}, "C:/a"},
      {"dirname", "C:\\", {}, no_parent},
      {"dirname", "\\", {}, no_parent},
      {"dirname", "C:", {}, no_parent},
      {"dirname", "", {}, no_parent},
      {"dirname", "b.txt", {}, ""},
      {"extname", "a.tar.gz", {}, "gz"},
      {"extname", ".profile", {}, no_extension},
      {"extname", "a.", {}, ""},
      {"extname", "a", {}, no_extension},
      {"extname", "C:\\a\\..", {}, no_extension},
      {"basename", "C:\\a\\b.txt", ".txt", "b"},
      {"basename", "x.txt.txt", ".txt", "x"},
      {"basename", "a.txt.b", ".txt", "a.b"},
      {"basename", "C:\\a\\", {}, "a"},
      {"basename", "b.txt", "", "b.txt"},
      {"basename", "C:\\a\\..", {}, no_name},
      {"basename", "C:\\", {}, no_name},
      {"basename", "", {}, no_name},
  };
  for (const auto& c : cases) {
    // Any op other than "dirname" or "extname" runs basename, the only one that takes the suffix.
    auto result = c.op == "dirname"   ? path_api::dirname(win, c.path)
                  : c.op == "extname" ? path_api::extname(win, c.path)
                                      : path_api::basename(win, c.path, c.ext);
    // An error is folded into the same string with a leading "!", so one expected column covers
    // both outcomes.
    const std::string actual = result.ok() ? result.value() : "!" + result.error().value();
    EXPECT_EQ(actual, c.expected) << c.op << " " << c.path;
  }
}

// Base folders as the Windows sources report them.
Result<std::optional<std::string>> windows_folder(BaseDirectory dir) {
  using Folder = std::optional<std::string>;
  // Each base returns a fixed folder: Resource is verbatim and Temp ends in a backslash.
  // Executable, Font and Runtime return an empty optional so the error path can be tested, and
  // every other base gets a folder named after it under the user folder.
  switch (dir) {
    case BaseDirectory::Document: return Folder("C:\\Users\\u\\Documents");
    case BaseDirectory::App: return Folder("C:\\Users\\u\\AppData\\Roaming\\com.tarvel.member");
    case BaseDirectory::Resource: return Folder("\\\\?\\C:\\Program Files\\Quillory");
    case BaseDirectory::Temp: return Folder("C:\\Users\\u\\AppData\\Local\\Temp\\");
    case BaseDirectory::Executable:
    case BaseDirectory::Font:
    case BaseDirectory::Runtime: return Folder();
    default: return Folder("C:\\Users\\u\\" + std::string(base_directory_name(dir)));
  }
}

// Resource is a verbatim base, so the path is confined and rebuilt: "icons/../a.png" becomes
// "icons\_up_\a.png" and "C:\x" becomes "_root_\x" under it. Document is not verbatim, so relative
// text is appended raw and an absolute path replaces it. With no base the path is returned
// unchanged; a base with no folder gives the error.
TEST(WindowsPathRules, ResolveInBase) {
  struct Case {
    std::string path;
    std::optional<BaseDirectory> dir;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", BaseDirectory::App, "C:\\Users\\u\\AppData\\Roaming\\com.tarvel.member\\"},
      {"", BaseDirectory::Resource, "\\\\?\\C:\\Program Files\\Quillory\\"},
      {"icons/../a.png", BaseDirectory::Resource, "\\\\?\\C:\\Program Files\\Quillory\\icons\\_up_\\a.png"},
      {"C:\\x", BaseDirectory::Resource, "\\\\?\\C:\\Program Files\\Quillory\\_root_\\x"},
      {"", BaseDirectory::Temp, "C:\\Users\\u\\AppData\\Local\\Temp\\"},
      {"D:\\x.txt", BaseDirectory::Document, "D:\\x.txt"},
      {"sub/x.txt", BaseDirectory::Document, "C:\\Users\\u\\Documents\\sub/x.txt"},
      {"../x", BaseDirectory::Document, "C:\\Users\\u\\Documents\\../x"},
      {"rel\\x", std::nullopt, "rel\\x"},
      {"", BaseDirectory::Executable, "!Path Error: unable to determine base dir path"},
      {"", BaseDirectory::Font, "!Path Error: unable to determine base dir path"},
      {"", BaseDirectory::Runtime, "!Path Error: unable to determine base dir path"},
  };
  for (const auto& c : cases) {
    auto result = resolve_in_base(win, windows_folder, c.path, c.dir);
    EXPECT_EQ(result.ok() ? result.value() : "!" + result.error().value(), c.expected) << c.path;
  }
  // Under the Windows rules the confined path is joined with backslashes and "." components are
  // dropped.
  EXPECT_EQ(paths::confine_relative(win, "../a/./b"), "_up_\\a\\b");
}

// Only an upper-case variable at the start of the entry expands; "$app" or "$APP" later in the
// entry stays literal, with its separators turned into backslashes. A base that has no folder
// fails the whole entry.
TEST(WindowsPathRules, ExpandScopeEntry) {
  const std::vector<TextCase> cases = {
      {"$APP/*", "C:\\Users\\u\\AppData\\Roaming\\com.tarvel.member\\*"},
      {"$app/*", "$app\\*"},
      {"$TEMP/x", "C:\\Users\\u\\AppData\\Local\\Temp\\x"},
      {"C:\\a\\..\\b", "C:\\a\\b"},
      {"a/$APP/x", "a\\$APP\\x"},
      {"$RESOURCE/**", "\\\\?\\C:\\Program Files\\Quillory\\**"},
      {"$EXE/x", "!Path Error: unable to determine base dir path"},
  };
  // Each result is compared as text, an error as "!" followed by its message.
  for (const auto& c : cases) {
    auto result = expand_scope_entry(win, windows_folder, c.input);
    EXPECT_EQ(result.ok() ? result.value() : "!" + result.error().value(), c.expected) << c.input;
  }
}

}  // namespace
}  // namespace quillory::testing
