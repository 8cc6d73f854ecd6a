/*
 * Tests the steps of preparing a window: label validation, deciding the window URL and whether its
 * page is local, the page origin, the script that removes a window from the page list, and
 * `prepare_window`, which joins these with the registry and config. Local pages get the bridge's
 * page scripts, and pages off the application origin get none. The PrepareWindow fixture gives
 * each test a per-process data home, wiped before and after, so data-folder creation and its
 * failure can be observed.
 */
#include "host/window_preparation.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/headless/headless.hpp"

namespace quillory {
namespace {

TEST(WindowLabel, AcceptsUnicodeLettersNumbersAndFourMarks) {
  const struct {
    const char* label;
    bool valid;
  } cases[] = {
      {"main", true},        {"", true},          {"a-b/c:d_e", true}, {"Fenster2", true},
      {"设置", true},        {"élan٣", true},     {"two words", false}, {"dot.ted", false},
      {"quote\"", false},    {"tab\t", false},    {"\xff", false},     {"emoji\xF0\x9F\x98\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_window_label(c.label), c.valid) << c.label;

  // `check_window_label` turns a refused label into an error with a fixed text.
  auto refused = check_window_label("no spaces");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().value(),
            "runtime error: Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.");
}

TEST(WindowUrl, ApplicationPathsResolveAgainstTheApplicationAddress) {
  const struct {
    const char* base;
    WindowUrl url;
    const char* expected;
    bool local;
  } cases[] = {
      {"https://app.example.test/", AppPath{"index.html"}, "https://app.example.test/", true},
      {"https://app.example.test/sub/", AppPath{"index.html"}, "https://app.example.test/sub/", true},
      {"https://app.example.test/", AppPath{"settings.html"}, "https://app.example.test/settings.html", true},
      {"https://app.example.test/a/b", AppPath{"c?x=1#y"}, "https://app.example.test/a/c?x=1#y", true},
      {"https://app.example.test/a/b/", AppPath{"../up.html"}, "https://app.example.test/a/up.html", true},
      {"https://app.example.test/a/", AppPath{"/root.html"}, "https://app.example.test/root.html", true},
      // A path that leads off the application origin opens a foreign page, not a local one.
      {"https://app.example.test/", AppPath{"//other.test/x"}, "https://other.test/x", false},
      {"https://app.example.test/", AppPath{"//other-host:9000/page"}, "https://other-host:9000/page", false},
      {"https://app.example.test/", AppPath{"https://other.test/x"}, "https://other.test/x", false},
      {"https://app.example.test/", AppPath{"http://app.example.test/x"}, "http://app.example.test/x", false},
      {"https://app.example.test/", AppPath{"//app.example.test:8443/x"}, "https://app.example.test:8443/x", false},
      {"https://app.example.test/", AppPath{"//APP.example.test:443/x"}, "https://APP.example.test:443/x", true},
      {"https://app.example.test/", AppPath{"https://app.example.test/y"}, "https://app.example.test/y", true},
      {"http://127.0.0.1:8741/", AppPath{"./page.html"}, "http://127.0.0.1:8741/page.html", true},
      {"https://app.example.test/", ExternalUrl{"https://app.example.test/x"}, "https://app.example.test/x", false},
      {"https://app.example.test/", ExternalUrl{"bridge://localhost/x"}, "bridge://localhost/x", true},
  };
  for (const auto& c : cases) {
    auto decided = decide_window_url(c.url, c.base);
    ASSERT_TRUE(decided.ok()) << c.expected;
    EXPECT_EQ(decided->url, c.expected);
    EXPECT_EQ(decided->local, c.local) << c.expected;
  }
}

TEST(WindowUrl, DataUrlsAreRefused) {
  // Refused in both forms, and the scheme is matched without regard to case ("DATA").
  for (const WindowUrl& url : {WindowUrl(ExternalUrl{"data:text/html,<p>hi"}), WindowUrl(AppPath{"DATA:text/plain,x"})}) {
    auto decided = decide_window_url(url, "https://app.example.test/");
    ASSERT_FALSE(decided.ok());
    EXPECT_EQ(decided.error().value(),
              "invalid window url: data URLs are not supported without the `window-data-url` feature.");
  }
}

TEST(PageOrigin, HttpKeepsHostAndPortOtherSchemesBecomeLocalhostNames) {
  EXPECT_EQ(page_origin("https://App.Example.test/a/b?c"), "https://app.example.test");
  // As a browser writes the document's origin: default port dropped, host in ASCII.
  EXPECT_EQ(page_origin("https://Members.Example.com:443/"), "https://members.example.com");
  EXPECT_EQ(page_origin("http://127.0.0.1:80/x"), "http://127.0.0.1");
  EXPECT_EQ(page_origin("https://B\xC3\xBC" "cher.example/"), "https://xn--bcher-kva.example");
  // A blob URL takes the origin of the URL inside it.
  EXPECT_EQ(page_origin("blob:https://app.example.test/0b8c"), "https://app.example.test");
  EXPECT_EQ(page_origin("http://127.0.0.1:8741/"), "http://127.0.0.1:8741");
  // Credentials are dropped and the bracketed IPv6 host is kept.
  EXPECT_EQ(page_origin("http://user:pw@[::1]:9000/x"), "http://[::1]:9000");
  EXPECT_EQ(page_origin("bridge://localhost/index.html"), "https://bridge.localhost");
  EXPECT_EQ(page_origin("asset://x"), "https://asset.localhost");
}

TEST(WindowRemoval, ScriptFiltersTheLabelOutOfTheWindowList) {
  // The label is written as a JSON string inside the filter.
  EXPECT_EQ(window_removal_script("second"),
            "window.__BRIDGE_METADATA__.__windows = window.__BRIDGE_METADATA__.__windows.filter(w => w.label !== "
            "\"second\");");
}

class PrepareWindow : public ::testing::Test {
 protected:
  // The process id keeps parallel test processes apart; the folder is removed first, so no earlier
  // run's folder is left over.
  PrepareWindow() : data_home(std::filesystem::temp_directory_path() / ("quillory-prepare-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(data_home);
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  }
  ~PrepareWindow() override {
    ::unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(data_home);
  }

  std::filesystem::path data_home;
  std::shared_ptr<const BuiltinConfig> config = make_builtin_config("https://app.example.test/");
  WindowRegistry registry;
};

TEST_F(PrepareWindow, LocalWindowGetsScriptsIconMenuAndAFreshDataFolder) {
  auto prepared = prepare_window(config->windows.front(), {"main"}, registry, *config);
  ASSERT_TRUE(prepared.ok()) << prepared.error().value();
  EXPECT_EQ(prepared->url, "https://app.example.test/");
  EXPECT_TRUE(prepared->local);
  EXPECT_EQ(prepared->origin, "https://app.example.test");
  // Three page scripts for a local window; the icon is 128 × 128 pixels at 4 bytes each, 65,536
  // bytes of RGBA.
  EXPECT_EQ(prepared->page_scripts.size(), 3u);
  EXPECT_EQ(prepared->icon.rgba.size(), 128u * 128u * 4u);
  EXPECT_TRUE(prepared->application_menu);
  ASSERT_TRUE(prepared->data_folder.has_value());
  // The data folder is made under the data home, named after the application's identifier.
  EXPECT_EQ(*prepared->data_folder, data_home / "com.tarvel.member");
  EXPECT_TRUE(std::filesystem::is_directory(*prepared->data_folder));
}

TEST_F(PrepareWindow, ApplicationPathToAnotherHostGetsNoScripts) {
  WindowConfig settings;
  settings.label = "elsewhere";
  settings.url = AppPath{"//other-host:9000/page"};
  auto prepared = prepare_window(settings, {"elsewhere"}, registry, *config);
  ASSERT_TRUE(prepared.ok());
  EXPECT_EQ(prepared->url, "https://other-host:9000/page");
  EXPECT_FALSE(prepared->local);
  EXPECT_TRUE(prepared->page_scripts.empty());
}

TEST_F(PrepareWindow, ExternalWindowGetsNoScripts) {
  WindowConfig settings;
  settings.label = "outside";
  settings.url = ExternalUrl{"https://app.example.test/other"};
  auto prepared = prepare_window(settings, {"outside"}, registry, *config);
  ASSERT_TRUE(prepared.ok());
  EXPECT_FALSE(prepared->local);
  EXPECT_TRUE(prepared->page_scripts.empty());
}

TEST_F(PrepareWindow, TakenLabelFailsBeforeAnythingElse) {
  registry.insert(std::make_shared<Window>("main", std::make_shared<platform::HeadlessWindow>()));
  WindowConfig settings = config->windows.front();
  // A data URL would also be refused, but the label error is what comes back, so the label is
  // checked first.
  settings.url = ExternalUrl{"data:,x"};
  auto prepared = prepare_window(settings, {"main"}, registry, *config);
  ASSERT_FALSE(prepared.ok());
  EXPECT_EQ(prepared.error().value(), "a window with label `main` already exists");
}

TEST_F(PrepareWindow, DataFolderThatCannotBeMadeFailsWithTheSystemsText) {
  std::filesystem::create_directories(data_home);
  {
    // A regular file at the folder's path stops the directory from being made; the inner scope
    // closes the stream before preparing.
    std::ofstream blocker(data_home / "com.tarvel.member");
  }
  auto prepared = prepare_window(config->windows.front(), {"main"}, registry, *config);
  ASSERT_FALSE(prepared.ok());
  EXPECT_EQ(prepared.error().kind(), ErrorKind::Io);
  // The system's text is only checked to be present, since its wording varies.
  EXPECT_FALSE(prepared.error().value().empty());
}

}  // namespace
}  // namespace quillory
