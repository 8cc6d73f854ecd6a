/*
 * Tests how base folders are found from a PathEnvironment, which holds variable lookups and a
 * program-path reader. It also covers how relative paths resolve under those folders, how scope
 * entries expand, and how the folder enum reads from JSON numbers. The Linux table writes a
 * user-dirs file into a temporary folder and points XDG_CONFIG_HOME at it, so the file and the
 * environment variables feed the same lookups. Expected values are plain strings, so one column
 * can hold paths, absent folders and errors alike.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "json/parse.hpp"
#include "services/paths/base_directory.hpp"
#include "services/paths/path_resolve.hpp"
#include "temp_tree.hpp"

namespace quillory::testing {
namespace {

// Identifier under which the App and Log folders are placed, as the expected paths show; every
// lookup in this file passes it unchanged.
constexpr std::string_view kIdentifier = "com.tarvel.member";

std::string folder_or_none(const PathEnvironment& env, BaseDirectory dir) {
  auto folder = locate_base_folder(env, kIdentifier, dir);
  if (!folder) return "!" + folder.error().value();
  return folder.value().value_or("<none>");
}

TEST(BaseDirectory, EachRowOnLinux) {
  TempTree tree;
  const std::string config = tree.mkdir("config");
  tree.write("config/user-dirs.dirs",
             "# written by xdg-user-dirs-update\n"
             "XDG_MUSIC_DIR=\"$HOME/Tunes/\"\n"
             "XDG_PICTURES_DIR=\"/srv/pictures\"\n"
             "XDG_VIDEOS_DIR=\"relative/ignored\"\n"
             "XDG_TEMPLATES_DIR=\"$HOME/\"\n"
             "  XDG_PUBLICSHARE_DIR=\"$HOME/Public\"  \n");
  // XDG_DOCUMENTS_DIR sets Document even though the file has no entry for it. XDG_CACHE_HOME is
  // relative, so Cache falls back to the default under HOME.
  auto env = test_environment({{"HOME", "/home/u"},
                               {"XDG_CONFIG_HOME", config},
                               {"XDG_DOCUMENTS_DIR", "/data/docs"},
                               {"XDG_CACHE_HOME", "relative/cache"},
                               {"TMPDIR", "/var/tmp/"}});
  const std::vector<std::pair<BaseDirectory, std::string>> cases = {
      {BaseDirectory::Audio, "/home/u/Tunes"},
      {BaseDirectory::Cache, "/home/u/.cache"},  // a relative XDG value is ignored
      {BaseDirectory::Config, config},
      {BaseDirectory::Data, "/home/u/.local/share"},
      {BaseDirectory::LocalData, "/home/u/.local/share"},
      {BaseDirectory::Desktop, "/home/u/Desktop"},
      {BaseDirectory::Document, "/data/docs"},
      {BaseDirectory::Download, "<none>"},
      {BaseDirectory::Executable, "/home/u/.local/bin"},
      {BaseDirectory::Font, "/home/u/.local/share/fonts"},
      {BaseDirectory::Home, "/home/u"},
      {BaseDirectory::Picture, "/srv/pictures"},
      {BaseDirectory::Public, "/home/u/Public"},
      {BaseDirectory::Runtime, "<none>"},
      {BaseDirectory::Template, "/home/u"},
      {BaseDirectory::Video, "<none>"},
      {BaseDirectory::Resource, "/opt/quillory/bin"},
      {BaseDirectory::App, config + "/com.tarvel.member"},
      {BaseDirectory::Log, config + "/com.tarvel.member/logs"},
      {BaseDirectory::Temp, "/var/tmp/"},
  };
  // The streamed name labels a failing row, since otherwise only the two strings would be
  // reported.
  for (const auto& [dir, expected] : cases) EXPECT_EQ(folder_or_none(*env, dir), expected) << base_directory_name(dir);
}

TEST(BaseDirectory, DefaultsWithoutVariables) {
  // With only HOME set, Config falls back to HOME/.config and App is built under that fallback,
  // while Runtime takes XDG_RUNTIME_DIR as given.
  auto env = test_environment({{"HOME", "/home/u"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}});
  EXPECT_EQ(folder_or_none(*env, BaseDirectory::Config), "/home/u/.config");
  EXPECT_EQ(folder_or_none(*env, BaseDirectory::App), "/home/u/.config/com.tarvel.member");
  EXPECT_EQ(folder_or_none(*env, BaseDirectory::Runtime), "/run/user/1000");
  // Without TMPDIR, Temp defaults to /tmp.
  EXPECT_EQ(folder_or_none(*env, BaseDirectory::Temp), "/tmp");
  // An empty environment answers 'no folder' rather than an error, both for Home and for App,
  // which is built on a home-based folder.
  auto homeless = test_environment({});
  EXPECT_EQ(folder_or_none(*homeless, BaseDirectory::App), "<none>");
  EXPECT_EQ(folder_or_none(*homeless, BaseDirectory::Home), "<none>");
}

TEST(BaseDirectory, ProgramFolderIsReadOnceAndItsFailureIsReported) {
  // Counts reader calls: two Resource lookups must cost one call, so the reader's result is kept
  // after the first lookup. Resource is the reader's path minus its last component, so
  // /opt/q/quillory gives /opt/q.
  std::atomic<int> calls{0};
  PathEnvironment env([](std::string_view) { return std::nullopt; },
                      [&]() -> Result<std::string> {
                        ++calls;
                        return std::string("/opt/q/quillory");
                      });
  EXPECT_EQ(folder_or_none(env, BaseDirectory::Resource), "/opt/q");
  EXPECT_EQ(folder_or_none(env, BaseDirectory::Resource), "/opt/q");
  EXPECT_EQ(calls.load(), 1);

  // A failing reader passes its error text through unchanged, both from locate_base_folder and
  // through resolve_in_base, instead of turning into 'no folder'.
  PathEnvironment broken([](std::string_view) { return std::nullopt; },
                         []() -> Result<std::string> { return Error::io("No such file or directory (os error 2)"); });
  EXPECT_EQ(folder_or_none(broken, BaseDirectory::Resource), "!No such file or directory (os error 2)");
  auto resolved = resolve_in_base(broken, kIdentifier, "a.png", BaseDirectory::Resource);
  EXPECT_EQ(resolved.error().value(), "No such file or directory (os error 2)");
}

TEST(BaseDirectory, ResolveInBaseWithNativeRules) {
  auto env = test_environment({{"HOME", "/home/u"}, {"TMPDIR", "/tmp"}});
  struct Case {
    std::string path;
    std::optional<BaseDirectory> dir;
    std::string expected;
  };
  // An empty path yields the base with a trailing separator. Under Resource, '..' becomes _up_ and
  // a leading root becomes _root_, keeping the result below the resource folder. Under Home, an
  // absolute path replaces the base and doubled separators pass through. Without a base the path
  // is returned as it is. A base that cannot be found (Runtime without XDG_RUNTIME_DIR) fails with
  // a fixed message.
  const std::vector<Case> cases = {
      {"", BaseDirectory::App, "/home/u/.config/com.tarvel.member/"},
      {"data.bin", BaseDirectory::App, "/home/u/.config/com.tarvel.member/data.bin"},
      {"", BaseDirectory::Temp, "/tmp/"},
      {"", BaseDirectory::Resource, "/opt/quillory/bin/"},
      {"icons/../a.png", BaseDirectory::Resource, "/opt/quillory/bin/icons/_up_/a.png"},
      {"/etc/passwd", BaseDirectory::Resource, "/opt/quillory/bin/_root_/etc/passwd"},
      {"/x.txt", BaseDirectory::Home, "/x.txt"},
      {"sub//x.txt", BaseDirectory::Home, "/home/u/sub//x.txt"},
      {"rel/x", std::nullopt, "rel/x"},
      {"x", BaseDirectory::Runtime, "!Path Error: unable to determine base dir path"},
  };
  for (const auto& c : cases) {
    auto result = resolve_in_base(*env, kIdentifier, c.path, c.dir);
    // Failures are folded into the same '!'-prefixed form that folder_or_none uses, so one
    // expected column covers both outcomes.
    EXPECT_EQ(result.ok() ? result.value() : "!" + result.error().value(), c.expected) << c.path;
  }
  // expand_scope_entry replaces a leading $APP or $TEMP with its folder and removes '..'
  // components, so /a/../b becomes /a/b. A variable whose folder cannot be found makes the whole
  // entry fail.
  EXPECT_EQ(expand_scope_entry(*env, kIdentifier, "$APP/*").value(), "/home/u/.config/com.tarvel.member/*");
  EXPECT_EQ(expand_scope_entry(*env, kIdentifier, "$TEMP/x").value(), "/tmp/x");
  EXPECT_EQ(expand_scope_entry(*env, kIdentifier, "/a/../b").value(), "/a/b");
  EXPECT_FALSE(expand_scope_entry(*env, kIdentifier, "$RUNTIME/x").ok());
}

TEST(BaseDirectory, ReaderAcceptsOneToTwenty) {
  // Builds the list `1`, `2`, … `20` that the reader's message names when a valid u16 lies outside
  // 1 to 20.
  std::string all;
  for (int i = 1; i <= 20; ++i) all += (i > 1 ? ", `" : "`") + std::to_string(i) + "`";
  // There are two tiers of refusal. Values that are no u16 at all (negative, above 65535,
  // fractional or a string) fail on the type. 0 and 21 are valid u16 values but name no directory,
  // so they fail on the value and list the accepted numbers.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1", ""},
      {"20", ""},
      {"0", "invalid value: integer `0`, expected one of " + all},
      {"21", "invalid value: integer `21`, expected one of " + all},
      {"-1", "invalid value: integer `-1`, expected u16"},
      {"70000", "invalid value: integer `70000`, expected u16"},
      {"1.5", "invalid type: floating point `1.5`, expected u16"},
      {"\"3\"", "invalid type: string \"3\", expected u16"},
  };
  for (const auto& [text, expected] : cases) {
    auto value = json::parse(text);
    ASSERT_TRUE(value.ok());
    // read_or_error turns a failed read into an error whose description is compared below; an
    // empty string stands for success.
    auto read = json::read_or_error([&] { return json::read_as<BaseDirectory>(value.value()); });
    EXPECT_EQ(read.ok() ? "" : read.error().description, expected) << text;
  }
  // Each of the twenty numbers round-trips through its $-variable name and back, so the name table
  // and the enum agree on every value.
  for (std::uint16_t i = 1; i <= 20; ++i) {
    const auto dir = static_cast<BaseDirectory>(i);
    EXPECT_EQ(base_directory_for_variable(location_variable(dir)), dir);
  }
  // The variable lookup is case-sensitive, so $app matches nothing; Executable is spelled $EXE,
  // shorter than its enum name.
  EXPECT_EQ(base_directory_for_variable("$app"), std::nullopt);
  EXPECT_EQ(location_variable(BaseDirectory::Executable), "$EXE");
}

}  // namespace
}  // namespace quillory::testing
