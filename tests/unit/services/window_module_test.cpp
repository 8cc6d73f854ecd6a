/*
 * Checks the Window bridge module in two ways. window::read_command is tested directly, turning
 * command JSON into a kind and a typed payload. Full requests go through DispatchFixture's
 * dispatcher from the "ctl" window to a target chosen by label, and are answered with a script
 * that resolves callback 1 or rejects with callback 2. Both windows use headless controls whose
 * fields the tests set before calling getters and read after calling setters. RecordingFactory
 * takes the factory slot, so createWebview records each WindowConfig and adds a headless window to
 * the same registry the module looks up.
 */
#include <gtest/gtest.h>

#include "bridge/answer.hpp"
#include "bridge/event_scripts.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "bridge/window_factory.hpp"
#include "platform/headless/headless_window_control.hpp"
#include "services/window/window_module.hpp"
#include "unit/support/dispatch_fixture.hpp"

namespace quillory::testing {
namespace {

using platform::HeadlessControlledWindow;

// Builds a manage request with callback 1 and error 2. label_field is pasted in raw and must end
// with a comma. For example, manage(R"({"type":"hide"})") ends with
// "data":{"cmd":{"type":"hide"}}}}.
std::string manage(std::string_view command, std::string_view label_field = "") {
  return R"({"cmd":"bridge","callback":1,"error":2,"__bridgeModule":"Window","message":{"cmd":"manage","data":{)" +
         std::string(label_field) + R"("cmd":)" + std::string(command) + "}}}";
}
// A rejection answers callback 2 with the error text quoted as a JSON string. A resolution answers
// callback 1 with raw JSON.
std::string rejected(std::string_view text) { return answer_script(2, json::quote(text)); }
std::string resolved(std::string_view json_text) { return answer_script(1, json_text); }

// Makes windows from their settings as the platform's factory would, recording what it was asked.
struct RecordingFactory final : WindowFactory {
  // Records every request, including those then refused for an existing label. The duplicate label
  // surfaces as the "already exists" rejection.
  Result<WindowHandle> create_window(const WindowHandle&, const WindowConfig& config) override {
    configs.push_back(config);
    if (registry->find(config.label)) return Error(ErrorKind::DuplicateLabel, config.label);
    auto window = std::make_shared<Window>(config.label, std::make_shared<HeadlessControlledWindow>());
    registry->insert(window);
    return window;
  }
  // Must be set before the first createWebview. The fixture constructor shares its window registry
  // here.
  std::shared_ptr<WindowRegistry> registry;
  std::vector<WindowConfig> configs;
};

class WindowModule : public DispatchFixture {
 protected:
  // Both windows are registered so labels resolve to them. Installing the factory in factory_slot
  // routes createWebview to the recorder.
  WindowModule() {
    windows->insert(caller);
    windows->insert(other);
    factory->registry = windows;
    factory_slot.factory = factory;
  }

  // Sends a request from the controlled "ctl" window and waits for its answer script; other
  // scripts for the page may come before it.
  std::string ask(const std::string& text) {
    // Only scripts added after this count, so an answer from an earlier request cannot satisfy the
    // wait.
    const std::size_t before = control->scripts.size();
    dispatcher().handle_request(caller, text);
    auto answered = [&] {
      // Answer scripts start with this prefix. Event emissions can be added before the answer, so
      // only the last script is checked.
      return control->scripts.size() > before && control->scripts.back().starts_with("\n    if (window[\"_");
    };
    loop.run_until(answered);
    // If the loop stops without an answer this returns "", so the caller's comparison fails and
    // shows the problem.
    return answered() ? control->scripts.back() : std::string();
  }

  // control is declared before caller (and other_control before other) because each Window is
  // built from the control above it, and members initialize in that order.
  std::shared_ptr<HeadlessControlledWindow> control = std::make_shared<HeadlessControlledWindow>();
  WindowHandle caller = std::make_shared<Window>("ctl", control);
  std::shared_ptr<HeadlessControlledWindow> other_control = std::make_shared<HeadlessControlledWindow>();
  WindowHandle other = std::make_shared<Window>("other", other_control);
  std::shared_ptr<RecordingFactory> factory = std::make_shared<RecordingFactory>();
};

// Parses the text as JSON, then reads a window Command from the value.
window::Command read_command(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.ok()) << text;
  return window::read_command(value.value());
}

// Walks every index of kCommandNames and expects the command to read back as the CommandKind with
// that number, so the name list must stay in enum order. Kinds that need a payload get a minimal
// valid one, and all others get none.
TEST(WindowCommands, EveryCommandReadsInItsPlace) {
  for (std::size_t i = 0; i < window::kCommandNames.size(); ++i) {
    std::string payload;
    switch (static_cast<window::CommandKind>(i)) {
      case window::CommandKind::SetResizable: case window::CommandKind::SetDecorations:
      case window::CommandKind::SetAlwaysOnTop: case window::CommandKind::SetFullscreen:
      case window::CommandKind::SetSkipTaskbar: case window::CommandKind::SetCursorGrab:
      case window::CommandKind::SetCursorVisible: payload = "true"; break;
      case window::CommandKind::SetTitle: case window::CommandKind::SetCursorIcon: payload = R"("x")"; break;
      case window::CommandKind::SetSize:
        payload = R"({"type":"Physical","data":{"width":1,"height":2}})";
        break;
      case window::CommandKind::SetPosition: case window::CommandKind::SetCursorPosition:
        payload = R"({"type":"Physical","data":{"x":1,"y":2}})";
        break;
      case window::CommandKind::SetIcon: payload = R"({"icon":{"rgba":[],"width":0,"height":0}})"; break;
      default: break;
    }
    // A kind with no payload produces {"type":"<name>"}. The others add ,"payload": followed by
    // the value chosen above.
    const std::string text = R"({"type":")" + std::string(window::kCommandNames[i]) + "\"" +
                             (payload.empty() ? "" : ",\"payload\":" + payload) + "}";
    EXPECT_EQ(static_cast<std::size_t>(read_command(text).kind), i) << text;
  }
}

// Optional payloads read null as nullopt. Sizes and positions keep their Logical or Physical
// variant.
TEST(WindowCommands, PayloadsReadIntoTheirTypes) {
  using namespace platform;
  EXPECT_EQ(std::get<Size>(read_command(R"({"type":"setSize","payload":{"type":"Logical","data":{"width":1.5,"height":2}}})").payload),
            Size(LogicalSize{1.5, 2}));
  EXPECT_EQ(std::get<std::optional<Size>>(read_command(R"({"type":"setMinSize","payload":null})").payload), std::nullopt);
  EXPECT_EQ(std::get<std::optional<Size>>(read_command(R"({"type":"setMaxSize","payload":{"type":"Physical","data":{"width":3,"height":4}}})").payload),
            std::optional<Size>(PhysicalSize{3, 4}));
  EXPECT_EQ(std::get<Position>(read_command(R"({"type":"setPosition","payload":{"type":"Physical","data":{"x":-5,"y":6}}})").payload),
            Position(PhysicalPosition{-5, 6}));
  EXPECT_EQ(std::get<std::optional<UserAttention>>(read_command(R"({"type":"requestUserAttention","payload":{"type":"Critical"}})").payload),
            UserAttention::Critical);
  EXPECT_EQ(std::get<std::optional<UserAttention>>(read_command(R"({"type":"requestUserAttention","payload":null})").payload),
            std::nullopt);
  EXPECT_EQ(std::get<Icon>(read_command(R"({"type":"setIcon","payload":{"icon":{"rgba":[1,2,3,4],"width":1,"height":1}}})").payload),
            (Icon{{1, 2, 3, 4}, 1, 1}));
  // Cursor names match without regard to case ("NOTALLOWED", "rowresize"). Names the reader does
  // not know, including "pointer" and "", fall back to Default.
  const std::pair<const char*, CursorIcon> cursors[] = {
      {"EWResize", CursorIcon::EwResize}, {"notAllowed", CursorIcon::NotAllowed}, {"NOTALLOWED", CursorIcon::NotAllowed},
      {"rowresize", CursorIcon::RowResize}, {"pointer", CursorIcon::Default}, {"", CursorIcon::Default}};
  for (const auto& [name, icon] : cursors) {
    const auto command = read_command(R"({"type":"setCursorIcon","payload":")" + std::string(name) + "\"}");
    EXPECT_EQ(std::get<CursorIcon>(command.payload), icon) << name;
  }
}

// Unknown command names are refused as not allowed. The internal toggle names the maximize
// permissions instead. Payloads that fail to read are rejected with their read error. The icon
// checks show that 15 bytes are not a whole number of 4-byte pixels, and that 12 bytes make 3
// pixels where 2x2 needs 4.
TEST_F(WindowModule, RefusesUnknownNamesAndBadPayloads) {
  const std::pair<std::string, std::string> cases[] = {
      {manage(R"({"type":"internalToggleMaximize"})"),
       rejected(Error::not_allowed("window > maximize and window > unmaximize").value())},
      {manage(R"({"type":"fly"})"), rejected(Error::not_allowed("window").value())},
      {module_call("Window", R"({"cmd":"openDevtools","data":{}})"), rejected(Error::not_allowed("window").value())},
      {manage(R"({"type":"setResizable","payload":"yes"})"), rejected("invalid type: string \"yes\", expected a boolean")},
      {manage(R"({"type":"setResizable"})"), rejected("missing field `payload`")},
      {manage(R"({"type":"setSize","payload":{"data":{"width":1,"height":2}}})"), rejected("missing field `type`")},
      {manage(R"({"type":"setSize","payload":{"type":"Physical","data":{"width":-1,"height":2}}})"),
       rejected("invalid value: integer `-1`, expected u32")},
      {manage(R"({"type":"setPosition","payload":{"type":"Logical","data":{"x":"1","y":2}}})"),
       rejected("invalid type: string \"1\", expected f64")},
      {manage(R"({"type":"setIcon","payload":{"icon":"/tmp/icon.png"}})"),
       rejected("invalid type: string \"/tmp/icon.png\", expected struct RgbaIcon")},
      {manage(R"({"type":"setIcon","payload":{"icon":{"rgba":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],"width":2,"height":2}}})"),
       rejected("invalid icon: The length of the `rgba` argument (15) isn't divisible by 4, making it impossible to "
                "interpret as 32bpp RGBA pixels.")},
      {manage(R"({"type":"setIcon","payload":{"icon":{"rgba":[1,2,3,4,5,6,7,8,9,10,11,12],"width":2,"height":2}}})"),
       rejected("invalid icon: The specified dimensions (2x2) don't match the number of pixels supplied by the `rgba` "
                "argument (3). For those dimensions, the expected pixel count is 4.")},
      {manage(R"({"type":"show"})", R"("label":"gone",)"), rejected("webview not found: invalid label or it was closed")},
  };
  // Each request is sent through the dispatcher and must be rejected with exactly the expected
  // script.
  for (const auto& [message, expected] : cases) EXPECT_EQ(ask(message), expected) << message;
  // None of the bad setIcon requests reached the window.
  EXPECT_FALSE(control->icon.has_value());
}

// The control's fields are set first, and each getter must answer with them serialized as JSON.
TEST_F(WindowModule, GettersAnswerWithTheWindowsState) {
  control->inner = {1024, 768};
  control->outer_pos = {-8, 20};
  control->monitors = {{std::string("HDMI-1"), {1920, 1080}, {0, 0}, 1.5}};
  control->window_theme = Theme::Dark;
  const std::pair<std::string, std::string> cases[] = {
      {R"({"type":"innerSize"})", R"({"width":1024,"height":768})"},
      {R"({"type":"outerPosition"})", R"({"x":-8,"y":20})"},
      {R"({"type":"isResizable"})", "true"},
      {R"({"type":"isMaximized"})", "false"},
      {R"({"type":"currentMonitor"})",
       R"({"name":"HDMI-1","size":{"width":1920,"height":1080},"position":{"x":0,"y":0},"scaleFactor":1.5})"},
      {R"({"type":"availableMonitors"})",
       R"([{"name":"HDMI-1","size":{"width":1920,"height":1080},"position":{"x":0,"y":0},"scaleFactor":1.5}])"},
      {R"({"type":"theme"})", R"("dark")"},
      {R"({"type":"scaleFactor"})", "1.0"},
  };
  for (const auto& [command, value] : cases) EXPECT_EQ(ask(manage(command)), resolved(value)) << command;

  // A NaN scale answers null. With no monitors, primaryMonitor is null and availableMonitors is an
  // empty array.
  control->scale = std::numeric_limits<double>::quiet_NaN();
  control->monitors.clear();
  EXPECT_EQ(ask(manage(R"({"type":"scaleFactor"})")), resolved("null"));
  EXPECT_EQ(ask(manage(R"({"type":"primaryMonitor"})")), resolved("null"));
  EXPECT_EQ(ask(manage(R"({"type":"availableMonitors"})")), resolved("[]"));
}

// An empty label targets the calling window, while "other" acts only on the other window. The
// answer always goes back to the caller.
TEST_F(WindowModule, SettersActOnTheTargetWindow) {
  EXPECT_EQ(ask(manage(R"({"type":"setTitle","payload":"Hello"})", R"("label":"",)")), resolved("null"));
  EXPECT_EQ(control->title, "Hello");
  EXPECT_EQ(ask(manage(R"({"type":"setTitle","payload":"There"})", R"("label":"other",)")), resolved("null"));
  EXPECT_EQ(other_control->title, "There");
  EXPECT_EQ(control->title, "Hello");

  // setMinSize with null clears a minimum that was set.
  control->min_size = platform::PhysicalSize{1, 1};
  EXPECT_EQ(ask(manage(R"({"type":"setMinSize","payload":null})")), resolved("null"));
  EXPECT_EQ(control->min_size, std::nullopt);
  EXPECT_EQ(ask(manage(R"({"type":"setCursorIcon","payload":"EWResize"})")), resolved("null"));
  EXPECT_EQ(control->cursor_icon, platform::CursorIcon::EwResize);
  EXPECT_EQ(ask(manage(R"({"type":"setIcon","payload":{"icon":{"rgba":[1,2,3,4],"width":1,"height":1}}})")),
            resolved("null"));
  EXPECT_EQ(control->icon, (platform::Icon{{1, 2, 3, 4}, 1, 1}));
  EXPECT_EQ(ask(manage(R"({"type":"hide"})")), resolved("null"));
  EXPECT_FALSE(control->visible);
  EXPECT_EQ(ask(manage(R"({"type":"close"})")), resolved("null"));
  EXPECT_TRUE(control->closed);

  // The page's own print runs in the page, before the answer.
  ask(manage(R"({"type":"print"})"));
  // end()[-2] is the script just before the answer.
  EXPECT_EQ(control->scripts.end()[-2], "window.print()");
}

// toggleMaximize flips the state even when the window cannot be resized. __toggleMaximize changes
// nothing once resizable is false.
TEST_F(WindowModule, TogglesReadTheStateFirst) {
  EXPECT_EQ(ask(manage(R"({"type":"toggleMaximize"})")), resolved("null"));
  EXPECT_TRUE(control->maximized);
  EXPECT_EQ(ask(manage(R"({"type":"__toggleMaximize"})")), resolved("null"));
  EXPECT_FALSE(control->maximized);

  control->resizable = false;
  EXPECT_EQ(ask(manage(R"({"type":"__toggleMaximize"})")), resolved("null"));
  EXPECT_FALSE(control->maximized);
  EXPECT_EQ(ask(manage(R"({"type":"toggleMaximize"})")), resolved("null"));
  EXPECT_TRUE(control->maximized);
}

// The window is still registered under its label, yet the request is refused with the same message
// as an unknown label.
TEST_F(WindowModule, CommandsForAGoneWindowAreRefused) {
  other->mark_destroyed();  // still registered, its native window already gone
  EXPECT_EQ(ask(manage(R"({"type":"isVisible"})", R"("label":"other",)")),
            rejected("webview not found: invalid label or it was closed"));
}

// An event loop that has ended: it drops every task it is given.
struct EndedLoop final : platform::EventLoop {
  void post(std::function<void()>) override {}
  bool on_ui_thread() const override { return false; }
};

// run is called directly with the ended loop. The getter's posted task never runs, so run fails
// with the send error instead of hanging.
TEST_F(WindowModule, AGetterFailsWhenTheUiThreadCannotBeReached) {
  EndedLoop ended;
  const window::WindowDeps deps{ended, *windows, factory_slot};
  window::Manage manage;
  manage.command.kind = window::CommandKind::IsMaximized;
  const auto outcome = window::run(manage, CallContext{caller, config}, deps);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().value(), "runtime error: failed to send message to the webview");
}

// With only a label given, the factory receives the defaults checked below: index.html as an app
// path, 800x600, the "Bridge App" title, and the listed flags. The new window is then announced.
TEST_F(WindowModule, CreateWebviewFillsDefaultsAndAnnouncesTheWindow) {
  EXPECT_EQ(ask(module_call("Window", R"({"cmd":"createWebview","data":{"options":{"label":"extra"}}})")),
            resolved("null"));
  ASSERT_EQ(factory->configs.size(), 1u);
  const WindowConfig& made = factory->configs[0];
  EXPECT_EQ(made.label, "extra");
  EXPECT_EQ(made.url, WindowUrl(AppPath{"index.html"}));
  EXPECT_EQ(made.width, 800);
  EXPECT_EQ(made.height, 600);
  EXPECT_EQ(made.title, "Bridge App");
  EXPECT_TRUE(made.resizable && made.visible && made.decorations && made.fileDropEnabled && made.focus);
  EXPECT_FALSE(made.fullscreen || made.maximized || made.alwaysOnTop || made.skipTaskbar || made.center ||
               made.transparent);
  EXPECT_FALSE(made.x || made.y || made.minWidth || made.maxHeight || made.theme);

  // Every window that already existed gets the window-created event. The caller gets it just
  // before its answer, and the new window gets nothing.
  const std::string created = events::emission_script("bridge://window-created", std::nullopt, R"({"label":"extra"})");
  EXPECT_EQ(other_control->scripts, std::vector<std::string>{created});
  EXPECT_EQ(control->scripts.end()[-2], created);
  // The factory made a headless window, so the cast succeeds, and the new page's empty script list
  // proves it was not told about itself.
  const auto* new_page = dynamic_cast<HeadlessControlledWindow*>(windows->find("extra")->native());
  ASSERT_NE(new_page, nullptr);
  EXPECT_TRUE(new_page->scripts.empty());
}

// An absolute URL becomes an ExternalUrl and a relative one an AppPath. Duplicate labels and
// labels with characters outside the allowed set are rejected, each with its own message.
TEST_F(WindowModule, CreateWebviewReadsSettingsAndReportsFailures) {
  ask(module_call("Window", R"({"cmd":"createWebview","data":{"options":{"label":"a","url":"https://example.test/x",
      "title":"T","width":300,"height":200,"x":5,"y":6,"theme":"dark","fileDropEnabled":false}}})"));
  ASSERT_EQ(factory->configs.size(), 1u);
  EXPECT_EQ(factory->configs[0].url, WindowUrl(ExternalUrl{"https://example.test/x"}));
  EXPECT_EQ(factory->configs[0].theme, Theme::Dark);
  EXPECT_EQ(factory->configs[0].x, 5);
  EXPECT_FALSE(factory->configs[0].fileDropEnabled);

  EXPECT_EQ(ask(module_call("Window", R"({"cmd":"createWebview","data":{"options":{"label":"other"}}})")),
            rejected("a window with label `other` already exists"));
  EXPECT_EQ(ask(module_call("Window", R"({"cmd":"createWebview","data":{"options":{"label":"bad label"}}})")),
            rejected("runtime error: Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`."));
  EXPECT_EQ(ask(module_call("Window", R"({"cmd":"createWebview","data":{"options":{"label":"b","url":"settings.html"}}})")),
            resolved("null"));
  EXPECT_EQ(factory->configs.back().url, WindowUrl(AppPath{"settings.html"}));
}

}  // namespace
}  // namespace quillory::testing
