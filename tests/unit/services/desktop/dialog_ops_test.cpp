// The typed core of the "Dialog" module: where pickers open, what they offer, how boxes look
// and what a pick does to the scopes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/write.hpp"
#include "services/dialog/dialog_ops.hpp"
#include "unit/services/temp_tree.hpp"

namespace quillory::testing {
namespace {

using dialog::DefaultLocation;

TEST(DialogDefaultLocation, FollowsThePathRules) {
  TempTree tree;
  const std::string folder = tree.mkdir("exports");
  const std::string file = tree.write("exports/old.csv", "a,b\n");
  struct Case {
    std::string name, path;
    DefaultLocation expected;
  };
  // An existing folder is kept as given, trailing separator included, with no name. Other paths
  // split into parent and last component: the parent is absent for a bare name and is the root for
  // /x. A missing folder with a trailing separator still yields 'new' as the name. A '..'
  // component is no name, so the path stays whole. Bytes that are not UTF-8 become the Unicode
  // replacement character, and a NUL or an empty path gives an empty DefaultLocation.
  const std::vector<Case> cases = {
      {"existing folder opens as it is", folder, {folder, std::nullopt}},
      {"existing folder with a separator at the end", folder + "/", {folder + "/", std::nullopt}},
      {"missing file in an existing folder", folder + "/members.csv", {folder, "members.csv"}},
      {"existing file", file, {folder, "old.csv"}},
      {"missing folder path with a separator at the end", folder + "/new/", {folder, "new"}},
      {"a bare name has an empty parent", "members.csv", {std::nullopt, "members.csv"}},
      {"a name under the root", "/missing-in-root.csv", {"/", "missing-in-root.csv"}},
      {"the root has no last component", "/", {"/", std::nullopt}},
      {"a parent-folder component is no name", "nowhere/..", {"nowhere/..", std::nullopt}},
      {"a name that is not UTF-8 is proposed lossily", folder + "/bad\xff.csv", {folder, "bad\xEF\xBF\xBD.csv"}},
      {"a NUL names nothing", folder + std::string("\0/x.csv", 7), {}},
      {"an empty path names nothing", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(dialog::default_location(c.path), c.expected) << c.name;
}

TEST(DialogPickers, FiltersBecomeGlobPatternsInTheGivenOrder) {
  // Each extension gets a '*.' prefix. Filters keep their given order, and one without extensions
  // stays with an empty pattern list.
  const auto filters = dialog::picker_filters(
      {{"Images", {"png", "jpg"}}, {"Nothing", {}}, {"CSV", {"csv"}}});
  const std::vector<platform::FileFilter> expected = {
      {"Images", {"*.png", "*.jpg"}}, {"Nothing", {}}, {"CSV", {"*.csv"}}};
  EXPECT_EQ(filters, expected);
}

// Sets the three flags on default-constructed options, so each table row states them in one call.
dialog::OpenPickerOptions open_options(bool multiple, bool directory, bool recursive) {
  dialog::OpenPickerOptions options;
  options.multiple = multiple;
  options.directory = directory;
  options.recursive = recursive;
  return options;
}

TEST(DialogPickers, OptionsChooseTheKindAndShape) {
  struct Case {
    std::string name;
    dialog::OpenPickerOptions options;
    platform::PickerKind kind;
    dialog::PickShape shape;
  };
  // open_picker takes its kind from directory and copies multiple. open_shape records folders,
  // recursive and many, and recursive is kept only for folders: many files with recursive still
  // give recursive false.
  const std::vector<Case> cases = {
      {"one file", open_options(false, false, false), platform::PickerKind::OpenFile, {false, false, false}},
      {"many files", open_options(true, false, false), platform::PickerKind::OpenFile, {false, false, true}},
      {"recursive means nothing for files", open_options(true, false, true), platform::PickerKind::OpenFile,
       {false, false, true}},
      {"one folder", open_options(false, true, false), platform::PickerKind::OpenFolder, {true, false, false}},
      {"many folders, recursive", open_options(true, true, true), platform::PickerKind::OpenFolder,
       {true, true, true}},
  };
  for (const auto& c : cases) {
    const auto picker = dialog::open_picker(c.options);
    EXPECT_EQ(picker.kind, c.kind) << c.name;
    EXPECT_EQ(picker.multiple, c.options.multiple) << c.name;
    const auto shape = dialog::open_shape(c.options);
    EXPECT_EQ((std::tuple{shape.folders, shape.recursive, shape.many}),
              (std::tuple{c.shape.folders, c.shape.recursive, c.shape.many}))
        << c.name;
  }
  // The save options carry a title, filters and a file name; the picker built from them is of kind
  // Save, not multiple, and has no folder.
  const auto save = dialog::save_picker({"Export", {{"CSV", {"csv"}}}, "m.csv"});
  EXPECT_EQ(save, (platform::FilePicker{platform::PickerKind::Save, false, "Export", {{"CSV", {"*.csv"}}},
                                        std::nullopt, "m.csv"}));
}

TEST(DialogMessageBoxes, TitleDefaultsToTheProductAndTypePicksTheKind) {
  struct Case {
    std::optional<std::string> type;
    platform::MessageKind kind;
  };
  // The type matches regardless of case. Any other value, including 'critical' and the empty
  // string, falls back to Info, as does a missing type.
  const std::vector<Case> cases = {
      {std::nullopt, platform::MessageKind::Info}, {"info", platform::MessageKind::Info},
      {"WARNING", platform::MessageKind::Warning}, {"Error", platform::MessageKind::Error},
      {"critical", platform::MessageKind::Info},   {"", platform::MessageKind::Info},
  };
  for (const auto& c : cases) EXPECT_EQ(dialog::message_kind(c.type), c.kind) << c.type.value_or("(none)");

  // Without its own title, a box takes the product name passed as the third argument; a given
  // title wins.
  EXPECT_EQ(dialog::message_box({"Hello", std::nullopt, "warning"}, platform::MessageButtons::YesNo, "Quillory"),
            (platform::MessageBox{"Quillory", "Hello", platform::MessageKind::Warning, platform::MessageButtons::YesNo}));
  EXPECT_EQ(dialog::message_box({"Hello", "Own", std::nullopt}, platform::MessageButtons::Ok, "Quillory").title, "Own");
}

class DialogAnswers : public ::testing::Test {
 protected:
  // answer_pick both builds the page's answer text and widens the fixture's scopes, so each test
  // checks the text and then what became permitted.
  Outcome answer(std::optional<std::vector<std::string>> picked, dialog::PickShape shape) {
    return dialog::answer_pick(picked, shape, scopes);
  }
  // A pick must open both scopes; checking one alone would miss a path added to files or assets
  // only.
  bool both_permit(const std::string& path) { return scopes.files.permits(path) && scopes.assets.permits(path); }

  TempTree tree;
  PathScopes scopes;
};

TEST_F(DialogAnswers, CancelAnswersNullAndTouchesNothing) {
  const std::string file = tree.write("a.txt", "a");
  // Cancel answers null whatever the shape, from the default single file to many recursive
  // folders.
  for (const auto& shape : {dialog::PickShape{}, dialog::PickShape{true, true, true}}) {
    auto outcome = answer(std::nullopt, shape);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().text, "null");
  }
  EXPECT_FALSE(scopes.files.permits(file));
  EXPECT_FALSE(scopes.assets.permits(file));
}

TEST_F(DialogAnswers, PickedFilesOpenExactlyThemselves) {
  const std::string a = tree.write("d/a.txt", "a");
  const std::string b = tree.write("d/b.txt", "b");
  const std::string neighbour = tree.write("d/c.txt", "c");
  auto one = answer(std::vector<std::string>{a}, {});
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one.value().text, json::quote(a));
  // With many set, the answer is a JSON array; a single pick is a bare quoted string.
  auto many = answer(std::vector<std::string>{a, b}, {.many = true});
  ASSERT_TRUE(many.ok());
  EXPECT_EQ(many.value().text, "[" + json::quote(a) + "," + json::quote(b) + "]");
  EXPECT_TRUE(both_permit(a));
  EXPECT_TRUE(both_permit(b));
  EXPECT_FALSE(scopes.files.permits(neighbour));
  EXPECT_FALSE(scopes.assets.permits(neighbour));
  // A save path need not exist yet.
  const std::string fresh = tree.path("d/new.csv");
  // With kSaveShape, a path not yet on disk is accepted and still permitted in both scopes.
  ASSERT_TRUE(answer(std::vector<std::string>{fresh}, dialog::kSaveShape).ok());
  EXPECT_TRUE(both_permit(fresh));
}

TEST_F(DialogAnswers, PickedFoldersOpenBelowThemOnlyWhenRecursive) {
  const std::string flat = tree.mkdir("flat");
  const std::string flat_file = tree.write("flat/x.txt", "x");
  const std::string flat_deep = tree.write("flat/sub/y.txt", "y");
  const std::string deep = tree.mkdir("deep");
  const std::string deep_file = tree.write("deep/sub/z.txt", "z");
  // Without recursive, only the folder's direct children are permitted: flat/x.txt is,
  // flat/sub/y.txt is not.
  ASSERT_TRUE(answer(std::vector<std::string>{flat}, {.folders = true, .many = true}).ok());
  EXPECT_TRUE(both_permit(flat_file));
  EXPECT_FALSE(scopes.files.permits(flat_deep));
  ASSERT_TRUE(answer(std::vector<std::string>{deep}, {.folders = true, .recursive = true}).ok());
  EXPECT_TRUE(both_permit(deep_file));
}

TEST_F(DialogAnswers, PathThatIsNotUtf8Fails) {
  // A name with a byte that is not UTF-8 makes the whole pick fail with this message instead of
  // answering.
  const std::string bad = tree.write("bad\xff.txt", "b");
  auto outcome = answer(std::vector<std::string>{bad}, {});
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().value(), "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace quillory::testing
