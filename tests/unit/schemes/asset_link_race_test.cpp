// The "asset" scheme against a link that another thread keeps swapping between a file in the
// asset-protocol scope and one outside it: the file outside is never served.
#include <gtest/gtest.h>

#include "host/schemes/asset_scheme.hpp"
#include "services/paths/path_scope.hpp"
#include "unit/services/link_swapper.hpp"
#include "unit/services/temp_tree.hpp"

namespace quillory::schemes {
namespace {

using quillory::testing::LinkSwapper;
using quillory::testing::TempTree;

// Requests go on until the link has been swapped this often and this many have been served.
constexpr long kSwaps = 10'000;
constexpr int kMinRequests = 20'000;

class AssetLinkRace : public ::testing::TestWithParam<std::optional<std::string>> {};

TEST_P(AssetLinkRace, TheFileOutsideIsNeverServed) {
  TempTree tree;
  tree.write("d/allowed.txt", "allowed");
  tree.write("secret.txt", "secret");
  tree.link("allowed.txt", "d/swap");
  PathScope scope;
  ASSERT_TRUE(scope.add_folder(tree.path("d"), true).ok());
  const AssetPermits permits = [&scope](const std::filesystem::path& path) {
    return scope.permits_canonical(path.native());
  };
  SchemeRequest request;
  std::string encoded;
  for (char c : tree.path("d/swap")) encoded += c == '/' ? std::string("%2F") : std::string(1, c);
  request.uri = "asset://localhost/" + encoded;
  if (GetParam()) request.headers.emplace_back("Range", *GetParam());

  int requests = 0;
  int served = 0;
  int leaks = 0;
  {
    LinkSwapper swapper(tree.path("d/swap"), "allowed.txt", "../secret.txt");
    while ((swapper.swaps() < kSwaps || requests < kMinRequests) && !swapper.failed()) {
      ++requests;
      const auto result = serve_asset(request, permits, "http://127.0.0.1:8741");
      ASSERT_TRUE(result.ok());
      if (result->status / 100 != 2) continue;
      const auto body = read_body(*result);
      if (body.ok() && body.value().find("secret") != std::string::npos) ++leaks;
      if (body.ok() && body.value().find("allowed") != std::string::npos) ++served;
    }
    EXPECT_FALSE(swapper.failed());
  }
  EXPECT_EQ(leaks, 0) << "in " << requests << " requests";
  EXPECT_GT(served, 0) << "in " << requests << " requests";
}

INSTANTIATE_TEST_SUITE_P(WholeAndRange, AssetLinkRace,
                         ::testing::Values(std::nullopt, std::optional<std::string>("bytes=0-")),
                         [](const auto& info) { return info.param ? "range" : "whole"; });

}  // namespace
}  // namespace quillory::schemes
