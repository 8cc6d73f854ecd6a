/*
 * Tests template filling, the window label list and the three page scripts that build_page_scripts
 * returns, looking for key fragments and their order in the result.
 */
#include "bridge/page_scripts.hpp"

#include <gtest/gtest.h>

#include "bridge/event_scripts.hpp"

namespace quillory {
namespace {

using Kind = TemplateSlot::Kind;

TEST(FillTemplate, ValuesGoInAsJsonParseScriptsUnchangedEveryOccurrence) {
  const std::string filled = fill_template("a(__TEMPLATE_v__) b(__TEMPLATE_s__) c(__TEMPLATE_v__) __TEMPLATE_x__",
                                           {{"v", Kind::Value, R"({"k":"it's \\ here"})"}, {"s", Kind::Script, "f('x')"}});
  EXPECT_EQ(filled, R"(a(JSON.parse('{"k":"it\'s \\\\ here"}')) b(f('x')) c(JSON.parse('{"k":"it\'s \\\\ here"}')) __TEMPLATE_x__)");
}

// Filling is a single pass, so placeholder text inside a replacement is left as it is.
TEST(FillTemplate, ReplacementThatContainsItsOwnPlaceholderIsNotFilledAgain) {
  EXPECT_EQ(fill_template("__TEMPLATE_a__", {{"a", Kind::Script, "[__TEMPLATE_a__]"}}), "[__TEMPLATE_a__]");
}

// The window's own label is appended only if it is absent, and the existing order is kept.
TEST(MetadataLabels, OwnLabelIsAppendedOnlyWhenMissing) {
  EXPECT_EQ(metadata_labels({}, "main"), (std::vector<std::string>{"main"}));
  EXPECT_EQ(metadata_labels({"main"}, "second"), (std::vector<std::string>{"main", "second"}));
  EXPECT_EQ(metadata_labels({"b", "a"}, "b"), (std::vector<std::string>{"b", "a"}));
}

class PageScripts : public ::testing::Test {
 protected:
  std::shared_ptr<const BuiltinConfig> config = make_builtin_config("https://app.example.test/");
  // The scripts are built for window "second" while "main" already exists, so the label list
  // becomes ["main","second"].
  std::vector<std::string> scripts = build_page_scripts("second", {"main"}, *config);
};

// The first script posts messages through window.ipc. The second holds window metadata and starts
// with a line break. The third is the main script.
TEST_F(PageScripts, ThreeScriptsInRegistrationOrder) {
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_NE(scripts[0].find("'__BRIDGE_POST_MESSAGE__'"), std::string::npos);
  EXPECT_NE(scripts[0].find("window.ipc.postMessage(JSON.stringify(message))"), std::string::npos);
  EXPECT_EQ(scripts[1].front(), '\n');
  EXPECT_NE(scripts[1].find(R"(__windows: ["main","second"].map(label => ({ label: label })))"), std::string::npos);
  EXPECT_NE(scripts[1].find(R"(__currentWindow: { label: "second" })"), std::string::npos);
}

TEST_F(PageScripts, MainScriptRunsOnlyForTheApplicationOrigin) {
  const std::string& main = scripts[2];
  // The document's own origin, which is "null" for a sandboxed document whatever its address.
  EXPECT_NE(main.find(R"(if (window.origin === JSON.parse('"https://app.example.test"')))"), std::string::npos);
  // The pattern setting goes in as a deep-frozen parsed value. No template placeholder may
  // survive, and the prototype freeze is off by default.
  EXPECT_NE(main.find(R"(__bridgeDeepFreeze(JSON.parse('{"pattern":"brownfield"}')))"), std::string::npos);
  EXPECT_EQ(main.find("__TEMPLATE_"), std::string::npos);
  EXPECT_EQ(main.find("Object.freeze(Object.prototype)"), std::string::npos);
}

// The origin check uses the lowercased host with the default port dropped.
TEST(PageScriptOrigin, IsTheNormalisedApplicationOrigin) {
  const auto config = make_builtin_config("https://Members.Example.com:443/");
  const std::string main = build_page_scripts("main", {}, *config)[2];
  EXPECT_NE(main.find(R"(if (window.origin === JSON.parse('"https://members.example.com"')))"), std::string::npos);
}

TEST_F(PageScripts, PartsComeInTheirOrder) {
  const std::string& main = scripts[2];
  // listen embeds the registration script with the event name as a variable, id "0", no label and
  // a handler made by transformCallback.
  const std::string listen = events::listener_registration_script(
      "eventName", "0", std::nullopt, "window['_' + window.__BRIDGE__.transformCallback(cb) ]");
  const std::size_t positions[] = {
      main.find("'__BRIDGE_PATTERN__'"),
      main.find("'__BRIDGE_IPC__'"),
      main.find("function listen(eventName, cb) {\n      " + listen),
      main.find("window.__BRIDGE__.transformCallback = "),
      main.find("listen('bridge://window-created'"),
      main.find(events::delivery_function_script()),
      main.find("window.__BRIDGE_INVOKE__('__initialized', { url: window.location.href })"),
  };
  // Each part must be found before its offset is compared with the previous one, so the offsets
  // must strictly increase.
  for (std::size_t i = 0; i < std::size(positions); ++i) {
    ASSERT_NE(positions[i], std::string::npos) << "part " << i;
    if (i > 0) {
      EXPECT_LT(positions[i - 1], positions[i]) << "part " << i;
    }
  }
}

TEST_F(PageScripts, FreezeSettingAddsThePrototypeFreeze) {
  // A copy is changed so that the fixture's shared config keeps its default.
  auto frozen = std::make_shared<BuiltinConfig>(*config);
  frozen->freeze_prototype = true;
  const auto built = build_page_scripts("main", {}, *frozen);
  EXPECT_NE(built[2].find("Object.freeze(Object.prototype)"), std::string::npos);
}

}  // namespace
}  // namespace quillory
