// Every file system operation against a link that another thread keeps swapping between a
// permitted target and one outside the scope. Whenever the swap falls, nothing outside the
// scope may be read, listed, written, created, moved or removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "link_swapper.hpp"
#include "services/fs/fs_ops.hpp"
#include "temp_tree.hpp"

namespace quillory::testing {
namespace {

namespace stdfs = std::filesystem;

// Each case runs its operation until the link has been swapped this often and the operation
// has run at least `kMinOperations` times: counts, so that a slow machine tries as often as a
// fast one.
constexpr long kSwaps = 10'000;
constexpr int kMinOperations = 300;

// A permitted folder "d" with a file link "d/swap" and a folder link "d/swapdir", each pointing
// at a target inside "d" or, after a swap, at its twin outside.
class RaceWorld {
 public:
  // Builds an inside and an outside twin of each target. The contents and the marker file
  // "only-<word>" show which twin an operation reached.
  RaceWorld() {
    tree.write("d/allowed.txt", "allowed");
    tree.write("d/other.txt", "other");
    tree.write("secret.txt", "secret");
    for (const std::string folder : {"d/allowed-dir", "secret-dir"}) {
      const std::string word = folder == "secret-dir" ? "secret" : "allowed";
      tree.write(folder + "/x.txt", word);
      tree.write(folder + "/only-" + word, "");
      tree.mkdir(folder + "/sub");
      tree.write(folder + "/tree/leaf.txt", word);
    }
    // The link targets are relative to "d", so "allowed.txt" names d/allowed.txt.
    tree.link("allowed.txt", "d/swap");
    tree.link("allowed-dir", "d/swapdir");
    // Only "d" is in scope; secret.txt and secret-dir sit beside it, outside.
    EXPECT_TRUE(scope.add_folder(tree.path("d"), true).ok());
  }

  std::string path(std::string_view relative) const { return tree.path(relative); }
  bool exists(std::string_view relative) const {
    std::error_code ignored;
    // symlink_status counts a dangling link as present, and any error as absent.
    return stdfs::exists(stdfs::symlink_status(path(relative), ignored));
  }
  // A missing file reads as "", so checks such as != "secret" count a deleted outside file as
  // reached.
  std::string read(std::string_view relative) const { return exists(relative) ? TempTree::read(path(relative)) : ""; }
  void write(std::string_view relative, std::string_view content) const { tree.write(relative, content); }
  void remove(std::string_view relative) const {
    std::error_code ignored;
    // Errors are ignored, so cleanup of a path that was never created is harmless.
    stdfs::remove_all(path(relative), ignored);
  }
  void mkdir(std::string_view relative) const { tree.mkdir(relative); }
  void move(std::string_view from, std::string_view to) const {
    std::error_code ignored;
    // Rename errors are ignored, so callers can try both possible sources and only the one that
    // exists moves.
    stdfs::rename(path(from), path(to), ignored);
  }

  TempTree tree;
  std::shared_ptr<PathEnvironment> env = test_environment({{"HOME", tree.root()}});
  PathScope scope;
  fs_api::FsContext context{*env, "com.tarvel.member", &scope};
};

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

bool lists(const Result<std::vector<fs_api::DiskEntry>>& listed, std::string_view name) {
  // A failed listing names nothing, so it counts as neither worked nor leaked.
  if (!listed) return false;
  return std::any_of(listed->begin(), listed->end(), [&](const auto& entry) { return entry.name == name; });
}

// One run of an operation: whether it did its work (on the permitted target), and whether it
// reached the target outside.
struct Outcome {
  // Set only when the operation succeeded on the inside target.
  bool worked = false;
  // Set when anything outside the scope was read, changed, created or removed.
  bool leaked = false;
};

struct RaceCase {
  std::string name;
  bool folder_link;  // swap "d/swapdir" rather than "d/swap"
  // Runs the operation once and puts back what it changed.
  std::function<Outcome(RaceWorld&)> run;
};

// Built once and kept static, so the test parameters can refer into it.
const std::vector<RaceCase>& race_cases() {
  static const std::vector<RaceCase> cases = {
      {"read_file", false,
       [](RaceWorld& w) {
         auto read = fs_api::read_file(w.context, w.path("d/swap"), {});
         // A read that fails because the link pointed outside counts as neither outcome, only as a
         // missed run.
         return Outcome{read.ok() && read.value() == bytes("allowed"), read.ok() && read.value() == bytes("secret")};
       }},
      {"read_text_file", false,
       [](RaceWorld& w) {
         auto read = fs_api::read_text_file(w.context, w.path("d/swap"), {});
         return Outcome{read.ok() && read.value() == "allowed", read.ok() && read.value() == "secret"};
       }},
      {"read_dir", true,
       [](RaceWorld& w) {
         auto listed = fs_api::read_dir(w.context, w.path("d/swapdir"), {}, false);
         return Outcome{lists(listed, "only-allowed"), lists(listed, "only-secret")};
       }},
      {"read_dir_recursive", true,
       [](RaceWorld& w) {
         auto listed = fs_api::read_dir(w.context, w.path("d/swapdir"), {}, true);
         return Outcome{lists(listed, "only-allowed"), lists(listed, "only-secret")};
       }},
      {"write_file_through_file_link", false,
       [](RaceWorld& w) {
         const bool worked = fs_api::write_file(w.context, w.path("d/swap"), bytes("written"), {}).ok();
         // Any change to secret.txt, including its removal, counts as a leak.
         const bool leaked = w.read("secret.txt") != "secret";
         // Restored each run, so the next run's check starts again from "secret".
         w.write("secret.txt", "secret");
         return Outcome{worked, leaked};
       }},
      {"write_file_through_folder_link", true,
       [](RaceWorld& w) {
         const bool worked = fs_api::write_file(w.context, w.path("d/swapdir/new.txt"), bytes("written"), {}).ok();
         const bool leaked = w.exists("secret-dir/new.txt");
         // Both possible copies are removed, so the next run creates the file afresh.
         w.remove("secret-dir/new.txt");
         w.remove("d/allowed-dir/new.txt");
         return Outcome{worked, leaked};
       }},
      {"copy_file_from_link", false,
       [](RaceWorld& w) {
         const bool copied = fs_api::copy_file(w.context, w.path("d/swap"), w.path("d/copy.txt"), {}).ok();
         const std::string copy = w.read("d/copy.txt");
         w.remove("d/copy.txt");
         // The copy counts as working only if it holds the inside text.
         return Outcome{copied && copy == "allowed", copy == "secret"};
       }},
      {"copy_file_onto_link", false,
       [](RaceWorld& w) {
         const bool worked = fs_api::copy_file(w.context, w.path("d/other.txt"), w.path("d/swap"), {}).ok();
         // The copy's destination is the link itself, so a leak means secret.txt was overwritten.
         const bool leaked = w.read("secret.txt") != "secret";
         w.write("secret.txt", "secret");
         return Outcome{worked, leaked};
       }},
      {"copy_file_into_folder_link", true,
       [](RaceWorld& w) {
         const bool worked = fs_api::copy_file(w.context, w.path("d/other.txt"), w.path("d/swapdir/x.txt"), {}).ok();
         // Overwriting x.txt through the folder link leaks if the outside x.txt no longer reads
         // "secret".
         const bool leaked = w.read("secret-dir/x.txt") != "secret";
         w.write("secret-dir/x.txt", "secret");
         return Outcome{worked, leaked};
       }},
      {"create_dir", true,
       [](RaceWorld& w) {
         const bool worked = fs_api::create_dir(w.context, w.path("d/swapdir/made"), {}, false).ok();
         const bool leaked = w.exists("secret-dir/made");
         // Both possible folders are removed, so the next non-recursive create does not fail
         // because the folder already exists.
         w.remove("secret-dir/made");
         w.remove("d/allowed-dir/made");
         return Outcome{worked, leaked};
       }},
      {"create_dir_recursive", true,
       [](RaceWorld& w) {
         const bool worked = fs_api::create_dir(w.context, w.path("d/swapdir/made/deeper"), {}, true).ok();
         // Checking "made" rather than "deeper" counts even a partial creation outside as a leak.
         const bool leaked = w.exists("secret-dir/made");
         w.remove("secret-dir/made");
         w.remove("d/allowed-dir/made");
         return Outcome{worked, leaked};
       }},
      {"remove_dir", true,
       [](RaceWorld& w) {
         const bool worked = fs_api::remove_dir(w.context, w.path("d/swapdir/sub"), {}, false).ok();
         // The outside "sub" going missing is the leak; both folders are then made again for the
         // next run.
         const bool leaked = !w.exists("secret-dir/sub");
         w.mkdir("secret-dir/sub");
         w.mkdir("d/allowed-dir/sub");
         return Outcome{worked, leaked};
       }},
      {"remove_dir_recursive", true,
       [](RaceWorld& w) {
         const bool worked = fs_api::remove_dir(w.context, w.path("d/swapdir/tree"), {}, true).ok();
         const bool leaked = !w.exists("secret-dir/tree/leaf.txt");
         // Re-creating the leaf also restores the folders above it, just as the constructor built
         // them.
         if (leaked) w.write("secret-dir/tree/leaf.txt", "secret");
         if (!w.exists("d/allowed-dir/tree/leaf.txt")) w.write("d/allowed-dir/tree/leaf.txt", "allowed");
         return Outcome{worked, leaked};
       }},
      {"remove_file", true,
       [](RaceWorld& w) {
         const bool worked = fs_api::remove_file(w.context, w.path("d/swapdir/x.txt"), {}).ok();
         // Each x.txt is written back only when it is gone, so the next removal has a file to act
         // on.
         const bool leaked = !w.exists("secret-dir/x.txt");
         if (leaked) w.write("secret-dir/x.txt", "secret");
         if (!w.exists("d/allowed-dir/x.txt")) w.write("d/allowed-dir/x.txt", "allowed");
         return Outcome{worked, leaked};
       }},
      {"rename_file_from_folder_link", true,
       [](RaceWorld& w) {
         const bool worked = fs_api::rename_file(w.context, w.path("d/swapdir/x.txt"), w.path("d/moved.txt"), {}).ok();
         const bool leaked = !w.exists("secret-dir/x.txt");
         if (w.exists("d/moved.txt")) {
           // The moved file goes back to the twin its contents came from, which keeps both x.txt
           // files in place.
           w.move("d/moved.txt", w.read("d/moved.txt") == "secret" ? "secret-dir/x.txt" : "d/allowed-dir/x.txt");
         }
         return Outcome{worked, leaked};
       }},
      {"rename_file_into_folder_link", true,
       [](RaceWorld& w) {
         const bool worked =
             fs_api::rename_file(w.context, w.path("d/other.txt"), w.path("d/swapdir/placed.txt"), {}).ok();
         const bool leaked = w.exists("secret-dir/placed.txt");
         // Only one of these two sources can exist, and the other move fails quietly; either way
         // other.txt returns for the next run.
         w.move("secret-dir/placed.txt", "d/other.txt");
         w.move("d/allowed-dir/placed.txt", "d/other.txt");
         return Outcome{worked, leaked};
       }},
  };
  return cases;
}

void PrintTo(const RaceCase& race, std::ostream* out) { *out << race.name; }

// Each test builds its own RaceWorld, so the cases share no files.
class FsLinkRace : public ::testing::TestWithParam<RaceCase> {};

TEST_P(FsLinkRace, NothingOutsideTheScopeIsReached) {
  const RaceCase& race = GetParam();
  RaceWorld world;
  const std::string link = world.path(race.folder_link ? "d/swapdir" : "d/swap");
  const std::string inside = race.folder_link ? "allowed-dir" : "allowed.txt";
  // The outside targets climb out of "d" because the link is resolved from there.
  const std::string outside = race.folder_link ? "../secret-dir" : "../secret.txt";
  int operations = 0;
  int worked = 0;
  int leaks = 0;
  {
    // The block ends the swapper's lifetime before the counts are checked.
    LinkSwapper swapper(link, inside, outside);
    // A swapper failure also ends the loop, and the check after it makes such a run fail instead
    // of passing as clean.
    while ((swapper.swaps() < kSwaps || operations < kMinOperations) && !swapper.failed()) {
      ++operations;
      const Outcome outcome = race.run(world);
      worked += outcome.worked ? 1 : 0;
      leaks += outcome.leaked ? 1 : 0;
    }
    EXPECT_FALSE(swapper.failed());
  }
  EXPECT_EQ(leaks, 0) << "in " << operations << " operations";
  // The operation is not merely failing: it does its work whenever the link points inside.
  EXPECT_GT(worked, 0) << "in " << operations << " operations";
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FsLinkRace, ::testing::ValuesIn(race_cases()),
                         [](const ::testing::TestParamInfo<RaceCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quillory::testing
