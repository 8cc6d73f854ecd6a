/*
 * Tests page_origin, which reduces a window URL to scheme, host and port. The host is lowercased,
 * the default port is dropped (443 for https, 80 for http), and user info, path, query and
 * fragment go away, while IPv6 brackets stay. The bridge and asset schemes map to https with
 * "bridge.localhost" or "asset.localhost" as the host.
 */
#include "host/schemes/page_origin.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillory::schemes {
namespace {

TEST(PageOrigin, FromWindowUrl) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://127.0.0.1:8741/", "http://127.0.0.1:8741"},
      {"https://member.example/", "https://member.example"},
      {"https://Member.Example:8443/app/index.html?x#y", "https://member.example:8443"},
      {"https://member.example:443/", "https://member.example"},
      {"http://member.example:80", "http://member.example"},
      {"https://user:pw@member.example/", "https://member.example"},
      {"http://[::1]:9000/", "http://[::1]:9000"},
      {"bridge://localhost/index.html", "https://bridge.localhost"},
      {"asset://localhost/x", "https://asset.localhost"},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(page_origin(url), origin) << url;
}

}  // namespace
}  // namespace quillory::schemes
