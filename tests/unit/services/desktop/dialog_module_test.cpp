// The "Dialog" module through the dispatcher, with dialogs that the test answers.
#include <gtest/gtest.h>

#include "bridge/answer.hpp"
#include "json/write.hpp"
#include "unit/services/temp_tree.hpp"
#include "unit/support/dispatch_fixture.hpp"

namespace quillory::testing {
namespace {

// Same answer shapes as the other module tests: rejected carries a quoted error text and resolved
// carries a JSON result.
std::string rejected(std::string_view text) { return answer_script(2, json::quote(text)); }
std::string resolved(std::string_view json_text) { return answer_script(1, json_text); }

class DialogModule : public DispatchFixture {
 protected:
  // Used where an answer is already queued in dialogs or the call is refused before any dialog
  // opens, so the answer comes without the test stepping in.
  std::string dialog(std::string_view message) { return send(module_call("Dialog", message)); }

  // Sends a request whose dialog stays open; returns once the dialog is on screen.
  void open(std::string_view message) {
    // Counting open dialogs first makes the wait end on this request's dialog, not on one opened
    // earlier. handle_request itself returns without an answer, leaving the loop to run the dialog
    // job.
    const std::size_t before = dialogs.open_dialogs();
    dispatcher().handle_request(window, module_call("Dialog", message));
    ASSERT_TRUE(loop.run_until([&] { return dialogs.open_dialogs() > before; }));
  }
  // The page's next answer.
  std::string next_script() {
    // Index of the first script not yet seen. If the wait times out, the method returns an empty
    // string, which then fails the caller's comparison.
    const std::size_t before = native->scripts.size();
    loop.run_until([&] { return native->scripts.size() > before; });
    return native->scripts.size() > before ? native->scripts[before] : std::string();
  }

  TempTree tree;
};

TEST_F(DialogModule, OpenPickerAnswersThePathAndOpensTheScopes) {
  const std::string file = tree.write("pick/a.txt", "a");
  const std::string neighbour = tree.write("pick/b.txt", "b");
  // The queued pick answers the next picker that opens. The neighbour in the same folder checks
  // that only the picked file enters the scopes.
  dialogs.pick_answers.push_back(std::vector<std::string>{file});
  EXPECT_EQ(dialog(R"({"cmd":"openDialog","options":{}})"), resolved(json::quote(file)));
  ASSERT_EQ(dialogs.pickers.size(), 1u);
  // Empty options give a default FilePicker, owned by the requesting window's native handle.
  EXPECT_EQ(dialogs.pickers[0], platform::FilePicker{});
  EXPECT_EQ(dialogs.owners[0], native.get());
  EXPECT_TRUE(state.scopes->files.permits(file));
  EXPECT_TRUE(state.scopes->assets.permits(file));
  EXPECT_FALSE(state.scopes->files.permits(neighbour));
}

TEST_F(DialogModule, PickerGetsTitleFiltersAndLocation) {
  const std::string folder = tree.mkdir("docs");
  dialogs.pick_answers.push_back(std::nullopt);
  EXPECT_EQ(dialog(R"({"cmd":"saveDialog","options":{"title":"Export","defaultPath":)" +
                   json::quote(folder + "/members.csv") +
                   R"(,"filters":[{"name":"CSV","extensions":["csv"]},{"name":"Images","extensions":["png","jpg"]}]}})"),
            resolved("null"));
  // Extensions become glob patterns, and defaultPath splits into its existing folder and the
  // proposed name members.csv; the title passes through.
  const platform::FilePicker expected{platform::PickerKind::Save, false, "Export",
                                      {{"CSV", {"*.csv"}}, {"Images", {"*.png", "*.jpg"}}}, folder, "members.csv"};
  ASSERT_EQ(dialogs.pickers.size(), 1u);
  EXPECT_EQ(dialogs.pickers[0], expected);
}

TEST_F(DialogModule, FolderPickAnswersAnArrayOfFolders) {
  const std::string a = tree.mkdir("a");
  const std::string b = tree.mkdir("b");
  // A file two levels below a picked folder becomes permitted because recursive was requested.
  const std::string below = tree.write("a/sub/deep.txt", "d");
  dialogs.pick_answers.push_back(std::vector<std::string>{a, b});
  EXPECT_EQ(dialog(R"({"cmd":"openDialog","options":{"directory":true,"multiple":true,"recursive":true}})"),
            resolved("[" + json::quote(a) + "," + json::quote(b) + "]"));
  EXPECT_EQ(dialogs.pickers[0].kind, platform::PickerKind::OpenFolder);
  EXPECT_TRUE(dialogs.pickers[0].multiple);
  EXPECT_TRUE(state.scopes->files.permits(below));
}

TEST_F(DialogModule, MessageBoxesAnswerWithTheirButtons) {
  struct Case {
    std::string message;
    bool answer;
    platform::MessageBox box;
  };
  // The three commands differ in buttons: messageDialog uses Ok, askDialog YesNo and confirmDialog
  // OkCancel. A missing title falls back to the product name, and the type is matched regardless
  // of case.
  const std::vector<Case> cases = {
      {R"({"cmd":"messageDialog","message":"Saved"})", true,
       {"Quillory", "Saved", platform::MessageKind::Info, platform::MessageButtons::Ok}},
      {R"({"cmd":"askDialog","message":"Delete?","title":"Members","type":"WARNING"})", false,
       {"Members", "Delete?", platform::MessageKind::Warning, platform::MessageButtons::YesNo}},
      {R"({"cmd":"confirmDialog","message":"Go?","type":"error"})", true,
       {"Quillory", "Go?", platform::MessageKind::Error, platform::MessageButtons::OkCancel}},
  };
  for (const auto& c : cases) {
    dialogs.message_answers.push_back(c.answer);
    EXPECT_EQ(dialog(c.message), resolved(c.answer ? "true" : "false")) << c.message;
    EXPECT_EQ(dialogs.boxes.back(), c.box) << c.message;
  }
}

TEST_F(DialogModule, AnswerWaitsForTheUserAndOtherRequestsKeepFlowing) {
  // More dialogs open at once than the pool has workers: each waits for its user while the
  // requests behind it are still answered.
  constexpr int kOpen = 12;
  // Each open() returns once its dialog is on screen, so all twelve wait together with no answer
  // sent, while a plain App call still gets its answer.
  for (int i = 0; i < kOpen; ++i) open(R"({"cmd":"askDialog","message":"Sure?"})");
  EXPECT_TRUE(native->scripts.empty());
  EXPECT_EQ(send(module_call("App", R"({"cmd":"getAppName"})")), resolved("\"Quillory\""));
  for (int i = 0; i < kOpen; ++i) {
    // Answers go to the open dialogs one at a time. The check accepts either value, since this
    // test does not fix which dialog takes which answer.
    dialogs.answer_message(i % 2 == 0);
    const std::string script = next_script();
    EXPECT_TRUE(script == resolved("true") || script == resolved("false")) << script;
  }
}

TEST_F(DialogModule, OwnerClosedWhileOpenAnswersAsCancelled) {
  open(R"({"cmd":"openDialog","options":{"multiple":true}})");
  // Closing the owner counts as cancel: a picker answers null and a confirm box answers false.
  dialogs.close_all();
  EXPECT_EQ(next_script(), resolved("null"));
  open(R"({"cmd":"confirmDialog","message":"Still there?"})");
  dialogs.close_all();
  EXPECT_EQ(next_script(), resolved("false"));
}

TEST_F(DialogModule, WindowGoneBeforeItsDialogOpensAnswersWithoutOne) {
  window->mark_destroyed();
  // Each request takes two turns of the UI thread: its dialog job, then its answer, which a
  // gone window drops.
  const std::size_t before = loop.tasks_run();
  dispatcher().handle_request(window, module_call("Dialog", R"({"cmd":"saveDialog","options":{}})"));
  dispatcher().handle_request(window, module_call("Dialog", R"({"cmd":"messageDialog","message":"x"})"));
  // Two requests take four tasks: two dialog jobs and two answers. Neither a picker nor a box is
  // recorded, because the destroyed window gets no dialog.
  ASSERT_TRUE(loop.run_until([&] { return loop.tasks_run() >= before + 4; }));
  EXPECT_TRUE(dialogs.pickers.empty());
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(DialogModule, MalformedCallsAreRefusedByTheReader) {
  struct Case {
    std::string message, error;
  };
  // Refusals come from reading the message: a filter needs its extensions, filters must be an
  // array, and an unknown command lists the five known ones.
  const std::vector<Case> cases = {
      {R"({"cmd":"openDialog"})", "missing field `options`"},
      {R"({"cmd":"openDialog","options":{"filters":[{"name":"x"}]}})", "missing field `extensions`"},
      {R"({"cmd":"openDialog","options":{"filters":{}}})", "invalid type: map, expected a sequence"},
      {R"({"cmd":"saveDialog","options":{"defaultPath":3}})", "invalid type: integer `3`, expected a string"},
      {R"({"cmd":"messageDialog","title":"t"})", "missing field `message`"},
      {R"({"cmd":"confirm"})",
       "unknown variant `confirm`, expected one of `openDialog`, `saveDialog`, `messageDialog`, `askDialog`, "
       "`confirmDialog`"},
  };
  for (const auto& c : cases) EXPECT_EQ(dialog(c.message), rejected(c.error)) << c.message;
  EXPECT_TRUE(dialogs.pickers.empty());
}

TEST_F(DialogModule, OddInputStillOpensAPickerAndAnswers) {
  // A message of 1 << 20 = 1048576 characters must reach the box unshortened.
  const std::string long_text(1 << 20, 'm');
  dialogs.message_answers.push_back(true);
  EXPECT_EQ(dialog(R"({"cmd":"messageDialog","message":")" + long_text + R"("})"), resolved("true"));
  EXPECT_EQ(dialogs.boxes.back().message.size(), long_text.size());
  dialogs.pick_answers.push_back(std::nullopt);
  // A defaultPath holding a NUL names neither folder nor file, and an empty extension list stays
  // as a filter with no patterns. The picker still opens, and cancel answers null.
  EXPECT_EQ(dialog(R"({"cmd":"openDialog","options":{"defaultPath":"/tmp\u0000/x","filters":[{"name":"None","extensions":[]}]}})"),
            resolved("null"));
  EXPECT_EQ(dialogs.pickers.back().folder, std::nullopt);
  EXPECT_EQ(dialogs.pickers.back().file_name, std::nullopt);
  EXPECT_EQ(dialogs.pickers.back().filters, (std::vector<platform::FileFilter>{{"None", {}}}));
}

}  // namespace
}  // namespace quillory::testing
