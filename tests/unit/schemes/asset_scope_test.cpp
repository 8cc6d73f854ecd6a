// The "asset" scheme against the program's real asset-protocol scope in the shared state.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "core/config.hpp"
#include "host/schemes/asset_scheme.hpp"
#include "host/schemes/asset_scope_check.hpp"
#include "host/shared_state.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory::schemes {
namespace {

// Only '/' is encoded, so ".." segments stay exactly as written inside the single encoded segment.
std::string encode_path(std::string_view path) {
  std::string out;
  for (char c : path) out += c == '/' ? std::string("%2F") : std::string(1, c);
  return out;
}

class AssetScopeScheme : public testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "quillory-scope-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    std::filesystem::create_directory(dir_ / "d");
    std::ofstream(dir_ / "d" / "clip.csv") << "a,b\n";
    std::ofstream(dir_ / "secret.csv") << "no\n";
    // Builds the program's real scopes from the built-in configuration and the process
    // environment; the first test expects the temporary files to start outside them.
    auto scopes = build_path_scopes(*make_builtin_config("https://member.example/"), *PathEnvironment::process());
    ASSERT_TRUE(scopes.ok());
    state_->scopes = std::move(scopes).value();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  int status_of(const std::filesystem::path& path_text) {
    SchemeRequest request;
    request.uri = "asset://localhost/" + encode_path(path_text.string());
    // The callback holds its own copy of the shared pointer and reads the scopes on every call, so
    // widening them later changes the next answer.
    const auto state = state_;
    const auto result = serve_asset(
        request, [state](const std::filesystem::path& path) { return asset_scope_permits(*state, path); },
        "https://member.example");
    // -1 marks a failed result, kept apart from every HTTP status.
    return result.ok() ? result->status : -1;
  }

  std::filesystem::path dir_;
  std::shared_ptr<SharedState> state_ = std::make_shared<SharedState>();
};

TEST_F(AssetScopeScheme, AFilePickedInADialogIsServedOnlyAfterThePick) {
  const auto file = dir_ / "d" / "clip.csv";
  EXPECT_EQ(status_of(file), 403);
  // Widening by a single file leaves its sibling secret.csv refused.
  ASSERT_TRUE(state_->scopes->widen_with_file(file.string()).ok());
  EXPECT_EQ(status_of(file), 200);
  EXPECT_EQ(status_of(dir_ / "secret.csv"), 403);
}

TEST_F(AssetScopeScheme, TraversalIsRefusedEvenWhenTheScopeAllowsTheTarget) {
  ASSERT_TRUE(state_->scopes->widen_with_folder(dir_.string(), true).ok());
  EXPECT_EQ(status_of(dir_ / "secret.csv"), 200);
  // The same file, now in scope, is refused when it is reached through "..".
  EXPECT_EQ(status_of(dir_.string() + "/d/../secret.csv"), 403);
}

TEST(AssetScopeCheck, StateWithoutAScopePermitsNothing) {
  // A default SharedState has no scopes, so even the root path is not permitted.
  EXPECT_FALSE(asset_scope_permits(SharedState(), "/"));
}

}  // namespace
}  // namespace quillory::schemes
