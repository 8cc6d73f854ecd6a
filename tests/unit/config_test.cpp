/*
 * Tests the built-in configuration: its main window and identity, the normalised application
 * origin, the embedded default icon and semantic version parsing.
 */
#include <gtest/gtest.h>

#include "core/config.hpp"
#include "quillory/resources.hpp"

namespace quillory {
namespace {

TEST(BuiltinConfig, DescribesTheMainWindowAndIdentity) {
  auto config = make_builtin_config("https://members.example.test/");
  EXPECT_EQ(config->package.product_name, "Quillory");
  EXPECT_EQ(config->package.version, (SemanticVersion{1, 0, 0, "", ""}));
  EXPECT_EQ(config->identifier, "com.tarvel.member");
  EXPECT_EQ(config->app_origin(), "https://members.example.test");
  ASSERT_EQ(config->windows.size(), 1u);
  const WindowConfig& main = config->windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, WindowUrl(AppPath{"index.html"}));
  EXPECT_EQ(main.title, "Quillory");
  EXPECT_EQ(main.width, 800);
  EXPECT_EQ(main.height, 800);
  EXPECT_TRUE(main.alwaysOnTop && main.resizable && main.visible && main.decorations && main.fileDropEnabled);
  // The optional position, size limits and theme are all unset.
  EXPECT_FALSE(main.x || main.y || main.minWidth || main.minHeight || main.maxWidth || main.maxHeight || main.theme);
  // Every scope starts empty, so nothing is allowed until configured.
  EXPECT_TRUE(config->fs_scope.allow.empty() && config->asset_scope.allow.empty() && config->http_scope.empty() &&
              config->shell_scope.named_commands.empty() && !config->shell_scope.open_pattern);
}

TEST(BuiltinConfig, CompiledAddressIsAnOrigin) {
  const std::string url(compiled_app_url());
  EXPECT_TRUE(url.ends_with("/"));
  // The compiled address must be exactly its origin plus "/", so it has no path, query or
  // non-canonical form.
  EXPECT_EQ(make_builtin_config(url)->app_origin() + "/", url);
}

// Scheme and host are lowercased and default ports dropped, while other ports are kept. A
// non-ASCII host is turned into its ASCII form, and an IPv6 address is compressed.
TEST(BuiltinConfig, ApplicationOriginIsWrittenAsABrowserWritesIt) {
  const struct {
    const char* address;
    const char* origin;
  } cases[] = {
      {"https://Members.Example.com:443/", "https://members.example.com"},
      {"HTTPS://members.example.com/", "https://members.example.com"},
      {"https://members.example.com:8443/", "https://members.example.com:8443"},
      {"http://LOCALHOST:80/", "http://localhost"},
      {"https://B\xC3\xBC" "cher.example/", "https://xn--bcher-kva.example"},
      {"http://[0:0:0:0:0:0:0:1]:8741/", "http://[::1]:8741"},
  };
  for (const auto& c : cases) EXPECT_EQ(make_builtin_config(c.address)->app_origin(), c.origin) << c.address;
}

TEST(DefaultIcon, IsAReal128SquareRgbaPicture) {
  const auto& icon = resources::default_icon_rgba;
  // A 128 by 128 picture with four bytes per pixel takes 65536 bytes.
  ASSERT_EQ(icon.size(), 65536u);
  std::size_t opaque = 0, transparent = 0, white = 0;
  // The loop steps one pixel at a time, with alpha at offset 3. White counts only the red and
  // green bytes.
  for (std::size_t i = 0; i < icon.size(); i += 4) {
    const auto alpha = static_cast<unsigned char>(icon[i + 3]);
    opaque += alpha == 255;
    transparent += alpha == 0;
    white += static_cast<unsigned char>(icon[i]) == 255 && static_cast<unsigned char>(icon[i + 1]) == 255;
  }
  EXPECT_GT(opaque, 10000u);
  EXPECT_GT(transparent, 10u);  // rounded corners
  EXPECT_GT(white, 500u);       // the glyph
}

TEST(SemanticVersion, ParsesAndPrints) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  // The invalid texts lack a part, have a leading zero, end in an empty prerelease or are not
  // numeric.
  for (auto [text, valid] : {Case{"1.0.0", true}, Case{"10.20.30-rc.1+build.5", true}, Case{"1.0", false},
                             Case{"01.0.0", false}, Case{"1.0.0-", false}, Case{"a.b.c", false}}) {
    auto version = parse_semantic_version(text);
    EXPECT_EQ(version.has_value(), valid) << text;
    if (version) {
      // Valid versions print back exactly as parsed, prerelease and build included.
      EXPECT_EQ(version->to_string(), text);
    }
  }
}

}  // namespace
}  // namespace quillory
