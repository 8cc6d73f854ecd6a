// The replacing write of "writeFile": what it keeps of the file it replaces, when it writes in
// place instead, what it refuses as a plain write would, and what it leaves behind when the disk
// is full or the program dies part way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "base/unique_fd.hpp"
#include "services/fs/file_write.hpp"
#include "services/fs/fs_ops.hpp"
#include "temp_tree.hpp"

namespace quillory::testing {
namespace {

constexpr uid_t kNobody = 65534;
constexpr std::string_view kNew = "new contents";

bool is_root() { return ::geteuid() == 0; }

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat status_of(const std::string& path, bool follow = true) {
  struct stat info {};
  EXPECT_EQ(follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Runs `body` in a child process as a user without privileges and hands back the text it
// returns. A process that is not root already is such a user and runs it directly.
std::string as_unprivileged_user(const std::function<std::string()>& body) {
  if (!is_root()) return body();
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::string text = "<could not drop privileges>";
    if (::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
        ::setresuid(kNobody, kNobody, kNobody) == 0) {
      text = body();
    }
    (void)!::write(pipe_fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

// A POSIX access ACL in the kernel's xattr form: the owner, user 1234 and the group may read,
// others nothing.
std::string sample_acl() {
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  const std::uint32_t version = 2;
  const Entry entries[] = {{0x01, 6, ~0u}, {0x02, 4, 1234}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
  std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
  acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return acl;
}

std::optional<std::string> attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  if (size < 0) return std::nullopt;
  return std::string(value, static_cast<std::size_t>(size));
}

class FileReplace : public ::testing::Test {
 public:
  void SetUp() override {
    // The unprivileged cases walk into the tree.
    ::chmod(tree.root().c_str(), 0755);
    ASSERT_TRUE(scope.add_folder(tree.root(), true).ok());
  }
  // "writeFile" as the page sends it: "<ok>" or the error text.
  std::string write(const std::string& path, std::string_view contents = kNew) {
    auto written = fs_api::write_file(context, path, bytes(contents), {});
    return written.ok() ? "<ok>" : written.error().value();
  }
  // A file, and the folder it is in, that belong to the unprivileged user.
  std::string owned_by_nobody(std::string_view relative, std::string_view content, mode_t mode) {
    const std::string path = tree.write(relative, content);
    const std::string folder = std::filesystem::path(path).parent_path();
    EXPECT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }

  TempTree tree;
  std::shared_ptr<PathEnvironment> env = test_environment({{"HOME", tree.root()}});
  PathScope scope;
  fs_api::FsContext context{*env, "com.tarvel.member", &scope};
  UniqueFd pipe;  // the test's own end of a pipe under test
};

// A case: a file prepared in the tree, a write to it as the page would send it, and what must
// hold afterwards. `prepare` returns the path to write, or nullopt when the case cannot be set
// up here (it is then skipped).
struct WriteCase {
  std::string name;
  bool unprivileged = false;  // write as a user without privileges
  std::function<std::optional<std::string>(FileReplace&, TempTree&)> prepare;
  std::string expected;  // "<ok>", or the error with "{path}" for the path written
  std::function<void(TempTree&, const std::string& path, const struct stat& before)> check;
};

void PrintTo(const WriteCase& write_case, std::ostream* out) { *out << write_case.name; }

class FileReplaceCases : public FileReplace, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(FileReplaceCases, WritesAsAPlainWriteWouldButWhole) {
  const WriteCase& c = GetParam();
  auto prepared = c.prepare(*this, tree);
  if (!prepared) GTEST_SKIP() << "cannot be set up on this machine";
  const std::string path = *prepared;
  struct stat before {};
  ::stat(path.c_str(), &before);  // a new file has none yet
  const std::string outcome = c.unprivileged ? as_unprivileged_user([&] { return write(path); }) : write(path);
  std::string expected = c.expected;
  if (const auto at = expected.find("{path}"); at != std::string::npos) expected.replace(at, 6, path);
  EXPECT_EQ(outcome, expected);
  c.check(tree, path, before);
  // Whatever happened, no temporary file is left beside it.
  for (const auto& name : names_in(std::filesystem::path(path).parent_path())) {
    EXPECT_EQ(name.find(".quillory-"), std::string::npos) << name;
  }
}

const std::vector<WriteCase>& write_cases() {
  static const std::vector<WriteCase> cases = {
      {"ordinary_file_is_replaced_whole", false,
       [](FileReplace&, TempTree& t) -> std::optional<std::string> { return t.write("d/plain.txt", "old"); }, "<ok>",
       [](TempTree&, const std::string& path, const struct stat& before) {
         EXPECT_EQ(TempTree::read(path), kNew);
         EXPECT_NE(status_of(path).st_ino, before.st_ino);
       }},
      {"read_only_file_is_refused_for_a_user", true,
       [](FileReplace& f, TempTree&) -> std::optional<std::string> {
         return f.owned_by_nobody("d/read-only.txt", "old", 0444);
       },
       "path: {path}: Permission denied (os error 13)",
       [](TempTree&, const std::string& path, const struct stat& before) {
         EXPECT_EQ(TempTree::read(path), "old");
         EXPECT_EQ(status_of(path).st_ino, before.st_ino);
         EXPECT_EQ(status_of(path).st_mode & 07777, 0444u);
       }},
      {"read_only_file_is_written_by_root", false,
       [](FileReplace&, TempTree& t) -> std::optional<std::string> {
         if (!is_root()) return std::nullopt;
         const std::string path = t.write("d/read-only.txt", "old");
         ::chmod(path.c_str(), 0444);
         return path;
       },
       "<ok>",
       [](TempTree&, const std::string& path, const struct stat&) {
         EXPECT_EQ(TempTree::read(path), kNew);
         EXPECT_EQ(status_of(path).st_mode & 07777, 0444u);
       }},
      {"file_in_a_read_only_folder_is_written_in_place", true,
       [](FileReplace& f, TempTree& t) -> std::optional<std::string> {
         const std::string path = f.owned_by_nobody("closed/file.txt", "old", 0644);
         const std::string folder = t.path("closed");
         if (::chown(folder.c_str(), kNobody, kNobody) != 0 || ::chmod(folder.c_str(), 0555) != 0) return std::nullopt;
         return path;
       },
       "<ok>",
       [](TempTree&, const std::string& path, const struct stat& before) {
         EXPECT_EQ(TempTree::read(path), kNew);
         EXPECT_EQ(status_of(path).st_ino, before.st_ino);
       }},
      {"hard_link_keeps_sharing_the_contents", false,
       [](FileReplace&, TempTree& t) -> std::optional<std::string> {
         const std::string path = t.write("d/first.txt", "old");
         if (::link(path.c_str(), t.path("d/second.txt").c_str()) != 0) return std::nullopt;
         return path;
       },
       "<ok>",
       [](TempTree& t, const std::string& path, const struct stat& before) {
         EXPECT_EQ(TempTree::read(t.path("d/second.txt")), kNew);
         EXPECT_EQ(status_of(path).st_ino, before.st_ino);
         EXPECT_EQ(status_of(path).st_nlink, 2u);
       }},
      {"fifo_stays_a_fifo", false,
       [](FileReplace& f, TempTree& t) -> std::optional<std::string> {
         t.mkdir("d");
         const std::string path = t.path("d/pipe");
         if (::mkfifo(path.c_str(), 0644) != 0) return std::nullopt;
         // Held open for reading and writing, the pipe lets the write open it without waiting.
         f.pipe = UniqueFd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
         return path;
       },
       "<ok>",
       [](TempTree&, const std::string& path, const struct stat&) { EXPECT_TRUE(S_ISFIFO(status_of(path).st_mode)); }},
      {"device_node_stays_a_device", false,
       [](FileReplace&, TempTree& t) -> std::optional<std::string> {
         t.mkdir("d");
         const std::string path = t.path("d/null");
         if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) return std::nullopt;
         // A folder on a file system mounted without devices refuses the node.
         if (UniqueFd probe(::open(path.c_str(), O_WRONLY | O_CLOEXEC)); !probe) return std::nullopt;
         return path;
       },
       "<ok>",
       [](TempTree&, const std::string& path, const struct stat& before) {
         const struct stat after = status_of(path);
         EXPECT_TRUE(S_ISCHR(after.st_mode));
         EXPECT_EQ(after.st_rdev, before.st_rdev);
       }},
      {"symbolic_link_is_written_through", false,
       [](FileReplace&, TempTree& t) -> std::optional<std::string> {
         t.write("d/target.txt", "old");
         return t.link("target.txt", "d/link.txt");
       },
       "<ok>",
       [](TempTree& t, const std::string& path, const struct stat&) {
         EXPECT_TRUE(std::filesystem::is_symlink(path));
         EXPECT_EQ(TempTree::read(t.path("d/target.txt")), kNew);
       }},
      {"owner_group_and_mode_are_kept", false,
       [](FileReplace&, TempTree& t) -> std::optional<std::string> {
         const std::string path = t.write("d/owned.txt", "old");
         ::chmod(path.c_str(), 0640);
         if (is_root() && ::chown(path.c_str(), 1234, 5678) != 0) return std::nullopt;
         return path;
       },
       "<ok>",
       [](TempTree&, const std::string& path, const struct stat& before) {
         const struct stat after = status_of(path);
         EXPECT_EQ(TempTree::read(path), kNew);
         EXPECT_EQ(after.st_uid, before.st_uid);
         EXPECT_EQ(after.st_gid, before.st_gid);
         EXPECT_EQ(after.st_mode & 07777, 0640u);
       }},
      {"set_user_id_file_is_written_in_place", false,
       [](FileReplace&, TempTree& t) -> std::optional<std::string> {
         const std::string path = t.write("d/tool", "old");
         ::chmod(path.c_str(), 04755);
         return path;
       },
       "<ok>",
       [](TempTree&, const std::string& path, const struct stat& before) {
         EXPECT_EQ(TempTree::read(path), kNew);
         EXPECT_EQ(status_of(path).st_ino, before.st_ino);
       }},
      {"extended_attributes_and_acl_are_kept", false,
       [](FileReplace&, TempTree& t) -> std::optional<std::string> {
         const std::string path = t.write("d/tagged.txt", "old");
         if (::setxattr(path.c_str(), "user.quillory", "kept", 4, 0) != 0) return std::nullopt;
         const std::string acl = sample_acl();
         if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) return std::nullopt;
         return path;
       },
       "<ok>",
       [](TempTree&, const std::string& path, const struct stat& before) {
         EXPECT_EQ(TempTree::read(path), kNew);
         EXPECT_EQ(attribute(path, "user.quillory"), "kept");
         EXPECT_EQ(attribute(path, "system.posix_acl_access"), sample_acl());
         EXPECT_EQ(status_of(path).st_mode & 07777, before.st_mode & 07777);
       }},
      {"new_file_takes_what_the_umask_leaves", false,
       [](FileReplace&, TempTree& t) -> std::optional<std::string> {
         t.mkdir("d");
         return t.path("d/brand-new.txt");
       },
       "<ok>",
       [](TempTree&, const std::string& path, const struct stat&) {
         const mode_t mask = ::umask(0);
         ::umask(mask);
         EXPECT_EQ(TempTree::read(path), kNew);
         EXPECT_EQ(status_of(path).st_mode & 07777, 0666u & ~mask);
       }},
  };
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, FileReplaceCases, ::testing::ValuesIn(write_cases()),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST_F(FileReplace, FifoReaderGetsTheBytes) {
  tree.mkdir("d");
  const std::string path = tree.path("d/pipe");
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  UniqueFd reader(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(reader);
  ASSERT_EQ(write(path, "through the pipe"), "<ok>");
  char buffer[64] = {};
  const ssize_t got = ::read(reader.get(), buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "through the pipe");
}

// A temporary file left by a write that died part way, under the name every write of the same
// file uses: the next write removes it, whichever way it makes its own.
TEST_F(FileReplace, LeftoverOfACrashedWriteIsRemoved) {
  for (const auto kind : {TemporaryFile::unnamed_when_possible, TemporaryFile::named}) {
    const std::string path = tree.write("d/x.txt", "old");
    tree.write("d/" + temporary_name("x.txt"), "half written");
    ASSERT_TRUE(replace_file(path, bytes(kNew), nullptr, kind).ok());
    EXPECT_EQ(TempTree::read(path), kNew);
    EXPECT_EQ(names_in(tree.path("d")), std::vector<std::string>{"x.txt"});
  }
}

// The write dies part way (the file size limit kills the process). With an unnamed temporary
// file nothing is left; a named one is removed by the next write of the same file.
TEST_F(FileReplace, ProcessKilledPartWay) {
  for (const auto kind : {TemporaryFile::unnamed_when_possible, TemporaryFile::named}) {
    const std::string path = tree.write("d/keep.txt", "old contents");
    const pid_t child = ::fork();
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_DFL);
      const rlimit limit{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const std::vector<std::uint8_t> large(100000, 'x');
      (void)replace_file(path, large, nullptr, kind);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_EQ(TempTree::read(path), "old contents");
    if (kind == TemporaryFile::unnamed_when_possible) {
      EXPECT_EQ(names_in(tree.path("d")), std::vector<std::string>{"keep.txt"});
    }
    ASSERT_TRUE(replace_file(path, bytes(kNew), nullptr, kind).ok());
    EXPECT_EQ(TempTree::read(path), kNew);
    EXPECT_EQ(names_in(tree.path("d")), std::vector<std::string>{"keep.txt"});
  }
}

// A file system that fills up while the new contents are written: the old contents stay whole
// and nothing is left beside them. Needs a small tmpfs, which only root may mount.
TEST_F(FileReplace, FullDiskLeavesTheOldContentsWhole) {
  const std::string mount_point = tree.mkdir("small");
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  }
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{mount_point};
  const std::string path = tree.write("small/data.bin", std::string(20000, 'o'));
  const std::vector<std::uint8_t> large(60000, 'n');
  auto written = fs_api::write_file(context, path, large, {});
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().value(), "No space left on device (os error 28)");
  EXPECT_EQ(TempTree::read(path), std::string(20000, 'o'));
  EXPECT_EQ(names_in(mount_point), std::vector<std::string>{"data.bin"});
}

}  // namespace
}  // namespace quillory::testing
