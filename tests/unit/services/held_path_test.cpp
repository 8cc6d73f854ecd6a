// Paths held open: where the kernel says a held object is, and how a path splits into a held
// folder and the entry an operation acts on.
#include "services/paths/held_path.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "temp_tree.hpp"

namespace quillory::testing {
namespace {

TEST(HeldPath, ObjectIsWhereItReallyIs) {
  TempTree tree;
  const std::string file = tree.write("d/x.txt", "x");
  tree.link("d", "link");
  auto held = hold_object(tree.path("link/x.txt"));
  ASSERT_TRUE(held.ok());
  EXPECT_EQ(held->real_path, file);
  // Renamed, the held file is found at its new place; deleted, it is nowhere.
  ASSERT_EQ(::rename(file.c_str(), tree.path("d/y.txt").c_str()), 0);
  EXPECT_EQ(descriptor_path(held->fd.get()), tree.path("d/y.txt"));
  ASSERT_EQ(::unlink(tree.path("d/y.txt").c_str()), 0);
  EXPECT_EQ(descriptor_path(held->fd.get()), std::nullopt);
  EXPECT_EQ(hold_object(tree.path("d/missing")).error(), ENOENT);
  EXPECT_EQ(hold_object(tree.path("d"), O_DIRECTORY).value().real_path, tree.path("d"));
}

TEST(HeldPath, ReopenedObjectIsTheSameFile) {
  TempTree tree;
  tree.write("d/x.txt", "held");
  tree.link("x.txt", "d/link");
  auto held = hold_object(tree.path("d/link"));
  ASSERT_TRUE(held.ok());
  // The link now leads elsewhere; the held file is still the one read.
  tree.write("d/other.txt", "other");
  ASSERT_EQ(::unlink(tree.path("d/link").c_str()), 0);
  tree.link("other.txt", "d/link");
  UniqueFd file = reopen_held(held->fd.get(), O_RDONLY);
  ASSERT_TRUE(file);
  char text[16] = {};
  EXPECT_EQ(::read(file.get(), text, sizeof text), 4);
  EXPECT_STREQ(text, "held");
}

TEST(HeldPath, EntriesSplitAtTheLastName) {
  TempTree tree;
  tree.mkdir("d/sub");
  tree.link("d", "link");
  struct Case {
    std::string path;
    std::string folder;
    std::string name;
    std::string real_path;
  };
  const std::string d = tree.path("d");
  const std::vector<Case> cases = {
      {tree.path("d/new.txt"), d, "new.txt", d + "/new.txt"},
      {tree.path("link/new.txt"), d, "new.txt", d + "/new.txt"},
      {tree.path("link"), tree.root(), "link", tree.path("link")},
      {tree.path("d/sub/"), d, "sub/", d + "/sub"},
      {tree.path("d/sub//"), d, "sub//", d + "/sub"},
      {tree.path("d/sub/."), d + "/sub", ".", d + "/sub"},
      {tree.path("d/sub/.."), d + "/sub", "..", d},
      {"/", "/", ".", "/"},
      {"/tmp", "/", "tmp", "/tmp"},
  };
  for (const auto& c : cases) {
    auto entry = hold_entry(c.path);
    ASSERT_TRUE(entry.ok()) << c.path;
    EXPECT_EQ(entry->folder_path, c.folder) << c.path;
    EXPECT_EQ(entry->name, c.name) << c.path;
    EXPECT_EQ(entry->real_path(), c.real_path) << c.path;
  }
  EXPECT_EQ(hold_entry(tree.path("missing/x")).error(), ENOENT);
  EXPECT_EQ(hold_entry("").error(), ENOENT);
}

}  // namespace
}  // namespace quillory::testing
