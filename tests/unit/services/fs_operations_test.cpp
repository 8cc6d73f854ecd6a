// The file system operations on typed values, against a scope and a folder tree of the test.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>

#include "services/fs/fs_ops.hpp"
#include "temp_tree.hpp"

namespace quillory::testing {
namespace {

using fs_api::DiskEntry;

// Turns a result into one comparable string: "<ok>" on success, otherwise the error's text. A test
// that expects a failure but gets a success then shows a readable mismatch instead of calling
// error() on a success.
std::string error_of(const auto& result) { return result.ok() ? "<ok>" : result.error().value(); }

// The names in a folder, sorted: listings come in the system's order.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  // filename() keeps only the last component, so the result holds bare names such as "x.txt", not
  // full paths.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Orders a listing by path at every level, recursing into each entry that has children; files (no
// children) are left as they are. For example [sub{b,a}, a.txt] becomes [a.txt, sub{a,b}], so
// whole listings can be compared regardless of directory order.
void sort_entries(std::vector<DiskEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  for (auto& entry : entries) {
    if (entry.children) sort_entries(*entry.children);
  }
}

// Lowers the largest file this process may write, so that a write fails part way.
class FileSizeLimit {
 public:
  // Saves the current limit and the SIGXFSZ handler first, so the destructor can put both back.
  // Only the soft limit is lowered; the hard limit stays as it was, which lets the soft limit be
  // raised again.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG ("File too large", os error
    // 27) instead of the signal's default action ending the test process.
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Restores the saved limit and handler when the scope ends, so later tests can write files of
  // any size.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_handler_);
  }

 private:
  // The limits and signal handler in force before construction, kept for the destructor.
  rlimit saved_{};
  void (*saved_handler_)(int) = nullptr;
};

// Each test gets a fresh temporary tree, an environment whose HOME is the tree root (so base
// directories resolve inside it) and a scope that starts empty and is widened by the test itself.
// context refers to env and scope, so it must stay declared after them: members are initialised in
// declaration order.
class FsOperations : public ::testing::Test {
 protected:
  TempTree tree;
  std::shared_ptr<PathEnvironment> env = test_environment({{"HOME", tree.root()}});
  PathScope scope;
  fs_api::FsContext context{*env, "com.tarvel.member", &scope};
  // Converts text into the byte vector that write_file takes and read_file returns.
  std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }
};

// Every operation is refused with one message naming the first path it checks; for copy and rename
// that is the source. Afterwards the folder still holds only x.txt, so nothing was created,
// written, moved or removed.
TEST_F(FsOperations, EmptyScopeRefusesBeforeTouchingTheDisk) {
  const std::string file = tree.write("d/x.txt", "x");
  const std::string other = tree.path("d/y.txt");
  const std::string refused = "path not allowed on the configured scope: ";
  EXPECT_EQ(error_of(fs_api::read_text_file(context, file, {})), refused + file);
  EXPECT_EQ(error_of(fs_api::read_file(context, file, {})), refused + file);
  EXPECT_EQ(error_of(fs_api::write_file(context, other, bytes("new"), {})), refused + other);
  EXPECT_EQ(error_of(fs_api::read_dir(context, tree.path("d"), {}, true)), refused + tree.path("d"));
  EXPECT_EQ(error_of(fs_api::copy_file(context, file, other, {})), refused + file);
  EXPECT_EQ(error_of(fs_api::create_dir(context, tree.path("d/n"), {}, true)), refused + tree.path("d/n"));
  EXPECT_EQ(error_of(fs_api::remove_dir(context, tree.path("d"), {}, true)), refused + tree.path("d"));
  EXPECT_EQ(error_of(fs_api::remove_file(context, file, {})), refused + file);
  EXPECT_EQ(error_of(fs_api::rename_file(context, file, other, {})), refused + file);
  EXPECT_EQ(names_in(tree.path("d")), std::vector<std::string>{"x.txt"});
  // A context with a null scope is refused exactly like one with an empty scope.
  fs_api::FsContext no_scope{*env, "com.tarvel.member", nullptr};
  EXPECT_EQ(error_of(fs_api::read_file(no_scope, file, {})), refused + file);
}

TEST_F(FsOperations, ReadsWithinTheScope) {
  // The file begins with a UTF-8 byte order mark; read_text_file returns it unchanged rather than
  // stripping it.
  const std::string file = tree.write("d/x.txt", "\xEF\xBB\xBFhello");
  const std::string bad = tree.write("d/bad.txt", "\xFF\xFE");
  ASSERT_TRUE(scope.add_folder(tree.path("d"), false).ok());
  EXPECT_EQ(fs_api::read_text_file(context, file, {}).value(), "\xEF\xBB\xBFhello");
  // read_file returns the raw bytes, so content that is not UTF-8 is accepted there but refused by
  // read_text_file.
  EXPECT_EQ(fs_api::read_file(context, bad, {}).value(), bytes("\xFF\xFE"));
  EXPECT_EQ(error_of(fs_api::read_text_file(context, bad, {})), "path: " + bad + ": stream did not contain valid UTF-8");
  const std::string missing = tree.path("d/missing.txt");
  // OS failures read "path: <path>: <system text> (os error <errno>)": ENOENT is 2 and EISDIR is
  // 21.
  EXPECT_EQ(error_of(fs_api::read_file(context, missing, {})),
            "path: " + missing + ": No such file or directory (os error 2)");
  EXPECT_EQ(error_of(fs_api::read_file(context, tree.path("d"), {})),
            "path: " + tree.path("d") + ": Is a directory (os error 21)");
}

TEST_F(FsOperations, BaseDirectoryResolutionAndItsFailure) {
  const std::string app = tree.mkdir(".config/com.tarvel.member");
  tree.write(".config/com.tarvel.member/data.bin", "d");
  // With BaseDirectory::App the relative "data.bin" is joined to HOME/.config/<identifier>. The
  // scope check runs on the joined path, which is why the refusal names the full path.
  EXPECT_EQ(error_of(fs_api::read_file(context, "data.bin", BaseDirectory::App)),
            "path not allowed on the configured scope: " + app + "/data.bin");
  // Allowing that single file is enough for the read to succeed.
  ASSERT_TRUE(scope.add_file(app + "/data.bin").ok());
  EXPECT_EQ(fs_api::read_file(context, "data.bin", BaseDirectory::App).value(), bytes("d"));
  // Runtime has no folder in this environment, so resolution fails before the scope is consulted.
  // The message names the relative path and the base instead of a joined path.
  EXPECT_EQ(error_of(fs_api::read_file(context, "x.txt", BaseDirectory::Runtime)),
            "path: x.txt, base dir: BaseDirectory::Runtime: Path Error: unable to determine base dir path");
}

TEST_F(FsOperations, WriteCreatesAndReplaces) {
  const std::string folder = tree.mkdir("d");
  ASSERT_TRUE(scope.add_folder(folder, true).ok());
  const std::string file = folder + "/new.txt";
  ASSERT_TRUE(fs_api::write_file(context, file, bytes("first"), {}).ok());
  // A second write replaces the whole content, and writing an empty vector leaves an empty file
  // rather than failing.
  ASSERT_TRUE(fs_api::write_file(context, file, bytes("second, longer"), {}).ok());
  EXPECT_EQ(TempTree::read(file), "second, longer");
  ASSERT_TRUE(fs_api::write_file(context, file, {}, {}).ok());
  EXPECT_EQ(TempTree::read(file), "");
  // A missing parent folder is not created: the write fails with ENOENT. The folder then still
  // holds only new.txt, so the failed write left nothing else behind.
  const std::string nested = folder + "/missing/new.txt";
  EXPECT_EQ(error_of(fs_api::write_file(context, nested, bytes("x"), {})),
            "path: " + nested + ": No such file or directory (os error 2)");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"new.txt"});
  // Writing to a path that is a folder fails with EISDIR.
  EXPECT_EQ(error_of(fs_api::write_file(context, folder, bytes("x"), {})),
            "path: " + folder + ": Is a directory (os error 21)");
}

TEST_F(FsOperations, FailedWriteLeavesTheOldFileWhole) {
  const std::string file = tree.write("d/keep.txt", "old contents");
  ASSERT_TRUE(scope.add_folder(tree.path("d"), false).ok());
  {
    // With a 4096-byte limit, the 100000-byte write must fail part way. This error carries no
    // "path:" prefix, unlike the open failures elsewhere.
    FileSizeLimit limit(4096);
    const std::vector<std::uint8_t> large(100000, 'x');
    EXPECT_EQ(error_of(fs_api::write_file(context, file, large, {})), "File too large (os error 27)");
  }
  // Once the limit is lifted, keep.txt still has its old text and no other file sits beside it.
  // The failed write neither changed the file nor left a partial copy.
  EXPECT_EQ(TempTree::read(file), "old contents");
  EXPECT_EQ(names_in(tree.path("d")), std::vector<std::string>{"keep.txt"});
}

TEST_F(FsOperations, WriteKeepsPermissionsAndFollowsLinks) {
  const std::string file = tree.write("d/private.txt", "old");
  ::chmod(file.c_str(), 0640);
  const std::string target = tree.write("d/target.txt", "old target");
  const std::string link = tree.link(target, "d/link.txt");
  ASSERT_TRUE(scope.add_folder(tree.path("d"), false).ok());
  ASSERT_TRUE(fs_api::write_file(context, file, bytes("new"), {}).ok());
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mode after the write must equal the 0640 set before it; masking with 07777 drops the
  // file-type bits of st_mode.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Writing to a link changes the content of the file it leads to, and the link itself stays a
  // link.
  ASSERT_TRUE(fs_api::write_file(context, link, bytes("through the link"), {}).ok());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(TempTree::read(target), "through the link");
}

TEST_F(FsOperations, WriteThroughALinkOutOfTheScopeIsRefused) {
  const std::string outside = tree.write("outside/victim.txt", "untouched");
  tree.mkdir("d");
  const std::string link = tree.link(outside, "d/link.txt");
  // The dangling link leads to a file that does not exist yet, outside the scope folder.
  const std::string dangling = tree.link(tree.path("outside/created.txt"), "d/dangling.txt");
  ASSERT_TRUE(scope.add_folder(tree.path("d"), true).ok());
  // Both links sit in a writable scope folder but lead outside it. The write is refused whether
  // the target exists or not: the outside file keeps its text, and nothing is created where the
  // dangling link points.
  EXPECT_FALSE(fs_api::write_file(context, link, bytes("changed"), {}).ok());
  EXPECT_FALSE(fs_api::write_file(context, dangling, bytes("created"), {}).ok());
  EXPECT_EQ(TempTree::read(outside), "untouched");
  EXPECT_FALSE(std::filesystem::exists(tree.path("outside/created.txt")));
}

// Removing, moving and making act on the entry a path names, not on what a link there leads to:
// the entry must be in the scope too, so a link from outside into the scope does not let the
// outside entry go. A link in the scope that leads out is refused as before.
TEST_F(FsOperations, EntryOperationsNeedTheEntryItselfInTheScope) {
  const std::string inside = tree.write("d/x.txt", "x");
  const std::string outside = tree.write("outside/o.txt", "o");
  // from_outside is a link outside the scope leading to a file inside it; leading_out is a link
  // inside the scope leading out.
  const std::string from_outside = tree.link(inside, "outside/link-in");
  const std::string leading_out = tree.link(outside, "d/link-out");
  ASSERT_TRUE(scope.add_folder(tree.path("d"), true).ok());
  const std::string refused = "path not allowed on the configured scope: ";
  // For both links, each entry operation is refused with the link's own path in the message, and
  // the link still exists afterwards.
  for (const auto& link : {from_outside, leading_out}) {
    EXPECT_EQ(error_of(fs_api::remove_file(context, link, {})), refused + link);
    EXPECT_EQ(error_of(fs_api::remove_dir(context, link, {}, true)), refused + link);
    EXPECT_EQ(error_of(fs_api::create_dir(context, link, {}, false)), refused + link);
    EXPECT_EQ(error_of(fs_api::rename_file(context, link, tree.path("d/moved"), {})), refused + link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
  // Through the link in the scope, the file it leads to is read as ever.
  EXPECT_EQ(error_of(fs_api::read_text_file(context, leading_out, {})), refused + leading_out);
  // Reads are judged by where the link leads: from_outside, which lies outside the scope but leads
  // to x.txt inside it, reads "x", while leading_out is refused.
  EXPECT_EQ(fs_api::read_text_file(context, from_outside, {}).value(), "x");
}

TEST_F(FsOperations, ListsFoldersFlatAndRecursively) {
  const std::string folder = tree.mkdir("d");
  tree.write("d/a.txt", "a");
  tree.write("d/b.txt", "b");
  tree.write("d/sub/c.txt", "c");
  tree.write("d/sub/deeper/e.txt", "e");
  // One link leads to a folder and one to nothing. The flat listing shows sub-link like a folder
  // and leaves the dangling link out entirely.
  tree.link(tree.path("d/sub"), "d/sub-link");
  tree.link(tree.path("d/gone"), "d/dangling");
  ASSERT_TRUE(scope.add_folder(folder, false).ok());
  // In a listing, folders get an empty children vector and files get nullopt; that is how the two
  // are told apart.
  auto flat = fs_api::read_dir(context, folder, {}, false);
  ASSERT_TRUE(flat.ok()) << flat.error().value();
  sort_entries(flat.value());
  using Children = std::optional<std::vector<DiskEntry>>;
  const std::vector<DiskEntry> expected_flat = {
      {folder + "/a.txt", "a.txt", std::nullopt},
      {folder + "/b.txt", "b.txt", std::nullopt},
      {folder + "/sub", "sub", Children(std::vector<DiskEntry>{})},
      {folder + "/sub-link", "sub-link", Children(std::vector<DiskEntry>{})},
  };
  EXPECT_EQ(flat.value(), expected_flat);

  // Only the top folder is tested against the scope: everything below it is listed.
  auto deep = fs_api::read_dir(context, folder, {}, true);
  ASSERT_TRUE(deep.ok());
  sort_entries(deep.value());
  const std::vector<DiskEntry> sub_children = {
      {folder + "/sub/c.txt", "c.txt", std::nullopt},
      {folder + "/sub/deeper", "deeper", Children(std::vector<DiskEntry>{{folder + "/sub/deeper/e.txt", "e.txt", std::nullopt}})},
  };
  const std::vector<DiskEntry> link_children = {
      {folder + "/sub-link/c.txt", "c.txt", std::nullopt},
      {folder + "/sub-link/deeper", "deeper",
       Children(std::vector<DiskEntry>{{folder + "/sub-link/deeper/e.txt", "e.txt", std::nullopt}})},
  };
  // After sorting, indexes 2 and 3 are sub and sub-link. The linked folder is listed in full under
  // its own path, not under the path of its target.
  EXPECT_EQ(deep.value()[2], (DiskEntry{folder + "/sub", "sub", sub_children}));
  EXPECT_EQ(deep.value()[3], (DiskEntry{folder + "/sub-link", "sub-link", link_children}));

  std::string json;
  // Each entry becomes an object with path and name. "children" is omitted for nullopt and written
  // as [] when empty.
  fs_api::append_disk_entries(json, {{"/d/a", "a", std::nullopt}, {"/d/s", "s", Children(std::vector<DiskEntry>{})}});
  EXPECT_EQ(json, R"([{"path":"/d/a","name":"a"},{"path":"/d/s","name":"s","children":[]}])");
  // Listing a file fails with ENOTDIR (20).
  EXPECT_EQ(error_of(fs_api::read_dir(context, folder + "/a.txt", {}, false)),
            "path: " + folder + "/a.txt: Not a directory (os error 20)");
}

TEST_F(FsOperations, RecursiveListingDoesNotFollowLinksBackUp) {
  const std::string folder = tree.mkdir("d");
  tree.write("d/sub/a.txt", "a");
  // to-top leads to the listed folder and to-self to its own parent folder. Both appear as folders
  // with empty children, so the recursive listing does not descend through them and cannot loop.
  tree.link(folder, "d/sub/to-top");
  tree.link(tree.path("d/sub"), "d/sub/to-self");
  ASSERT_TRUE(scope.add_folder(folder, true).ok());
  auto listed = fs_api::read_dir(context, folder, {}, true);
  ASSERT_TRUE(listed.ok()) << listed.error().value();
  sort_entries(listed.value());
  using Children = std::optional<std::vector<DiskEntry>>;
  const std::vector<DiskEntry> expected = {{folder + "/sub", "sub", Children(std::vector<DiskEntry>{
      {folder + "/sub/a.txt", "a.txt", std::nullopt},
      {folder + "/sub/to-self", "to-self", Children(std::vector<DiskEntry>{})},
      {folder + "/sub/to-top", "to-top", Children(std::vector<DiskEntry>{})},
  })}};
  EXPECT_EQ(listed.value(), expected);
}

TEST_F(FsOperations, ListingWithANameThatIsNoTextFailsWithTheBareText) {
  const std::string folder = tree.mkdir("d");
  tree.write("d/good.txt", "g");
  ASSERT_TRUE(scope.add_folder(folder, true).ok());
  // The bad name is created after the scope was set up. The failure therefore comes from the
  // listing itself, and its message carries no path.
  tree.write("d/bad\xff.txt", "b");
  EXPECT_EQ(error_of(fs_api::read_dir(context, folder, {}, false)), "path contains invalid UTF-8 characters");
  std::filesystem::remove(tree.path("d/bad\xff.txt"));
  // A bad name two levels down fails only the recursive listing; the flat listing does not read
  // inside sub and still succeeds.
  tree.write("d/sub/deeper\xfe", "b");
  EXPECT_EQ(error_of(fs_api::read_dir(context, folder, {}, true)), "path contains invalid UTF-8 characters");
  EXPECT_TRUE(fs_api::read_dir(context, folder, {}, false).ok());
}

TEST_F(FsOperations, CopyAndRenameTestBothPaths) {
  const std::string source = tree.write("d/source.txt", "source");
  const std::string outside = tree.write("outside/dest.txt", "outside");
  ASSERT_TRUE(scope.add_folder(tree.path("d"), false).ok());
  // Copy and rename check both paths. With only the source in the scope, the refusal names the
  // destination; with the arguments swapped, it names the outside old path.
  EXPECT_EQ(error_of(fs_api::copy_file(context, source, outside, {})),
            "path not allowed on the configured scope: " + outside);
  EXPECT_EQ(error_of(fs_api::rename_file(context, source, outside, {})),
            "path not allowed on the configured scope: " + outside);
  EXPECT_EQ(error_of(fs_api::rename_file(context, outside, source, {})),
            "path not allowed on the configured scope: " + outside);
  // Neither file was changed by the refused calls.
  EXPECT_EQ(TempTree::read(source), "source");
  EXPECT_EQ(TempTree::read(outside), "outside");

  const std::string copy = tree.write("d/copy.txt", "to be replaced");
  // Copying onto an existing file replaces its content.
  ASSERT_TRUE(fs_api::copy_file(context, source, copy, {}).ok());
  EXPECT_EQ(TempTree::read(copy), "source");
  const std::string moved = tree.path("d/moved.txt");
  ASSERT_TRUE(fs_api::rename_file(context, copy, moved, {}).ok());
  EXPECT_EQ(TempTree::read(moved), "source");
  const std::string missing = tree.path("d/missing.txt");
  // Errors of two-path operations name both paths, labelled "source"/"dest" for copy and
  // "old"/"new" for rename.
  EXPECT_EQ(error_of(fs_api::copy_file(context, missing, moved, {})),
            "source: " + missing + ", dest: " + moved + ": No such file or directory (os error 2)");
  EXPECT_EQ(error_of(fs_api::rename_file(context, missing, moved, {})),
            "old: " + missing + ", new: " + moved + ": No such file or directory (os error 2)");
}

TEST_F(FsOperations, CreateAndRemoveFolders) {
  const std::string folder = tree.mkdir("d");
  ASSERT_TRUE(scope.add_folder(folder, true).ok());
  // Creating a folder that exists fails with EEXIST (17) when non-recursive. The recursive form
  // succeeds on the same path and also creates the missing parents a and a/b.
  EXPECT_EQ(error_of(fs_api::create_dir(context, folder, {}, false)),
            "path: " + folder + " (non recursive): File exists (os error 17)");
  EXPECT_TRUE(fs_api::create_dir(context, folder, {}, true).ok());
  EXPECT_TRUE(fs_api::create_dir(context, folder + "/a/b/c", {}, true).ok());
  // Without recursion a missing parent gives ENOENT; non-recursive failures carry "(non
  // recursive)" after the path.
  EXPECT_EQ(error_of(fs_api::create_dir(context, folder + "/x/y", {}, false)),
            "path: " + folder + "/x/y (non recursive): No such file or directory (os error 2)");
  tree.write("d/a/file.txt", "f");
  // remove_file refuses a folder with EISDIR, and non-recursive remove_dir refuses a non-empty
  // folder with ENOTEMPTY (39).
  EXPECT_EQ(error_of(fs_api::remove_file(context, folder + "/a", {})),
            "path: " + folder + "/a: Is a directory (os error 21)");
  EXPECT_EQ(error_of(fs_api::remove_dir(context, folder + "/a", {}, false)),
            "path: " + folder + "/a (non recursive): Directory not empty (os error 39)");
  EXPECT_TRUE(fs_api::remove_file(context, folder + "/a/file.txt", {}).ok());
  // Recursive removal takes a together with its remaining subfolders b and c.
  EXPECT_TRUE(fs_api::remove_dir(context, folder + "/a", {}, true).ok());
  EXPECT_FALSE(std::filesystem::exists(folder + "/a"));

  // A link to a folder goes as a link; the folder it names stays.
  const std::string kept = tree.write("d/kept/k.txt", "k");
  tree.link(tree.path("d/kept"), "d/kept-link");
  EXPECT_TRUE(fs_api::remove_dir(context, folder + "/kept-link", {}, true).ok());
  EXPECT_EQ(TempTree::read(kept), "k");
  // kept is a file, so remove_dir fails on it with ENOTDIR even when recursive.
  EXPECT_EQ(error_of(fs_api::remove_dir(context, kept, {}, true)), "path: " + kept + ": Not a directory (os error 20)");
}

}  // namespace
}  // namespace quillory::testing
