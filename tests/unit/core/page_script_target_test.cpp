// Where a page script lands: the top document or a subframe of the page.
#include <gtest/gtest.h>

#include <thread>

#include "core/window.hpp"
#include "platform/headless/headless.hpp"

namespace quillory {
namespace {

using FrameScripts = std::vector<std::pair<std::string, std::string>>;

TEST(PageScriptTarget, AFrameHandleSendsToItsFrameAndSharesTheWindow) {
  platform::HeadlessEventLoop loop;
  auto native = std::make_shared<platform::HeadlessWindow>();
  auto window = std::make_shared<Window>("main", native);
  const WindowHandle frame = Window::in_frame(window, "f1");
  EXPECT_EQ(frame->label(), "main");
  EXPECT_EQ(frame->frame(), "f1");
  EXPECT_EQ(frame->native(), native.get());
  // A frame of a frame handle is a frame of the same window.
  EXPECT_EQ(Window::in_frame(frame, "f2")->native(), native.get());

  // One order for the whole window, whichever document a script goes to.
  std::thread task([&] { run_page_script(loop, frame, "answer"); });
  task.join();
  run_page_script(loop, window, "event");
  loop.run_until([&] { return native->scripts.size() == 1; });
  EXPECT_EQ(native->frame_scripts, (FrameScripts{{"f1", "answer"}}));
  EXPECT_EQ(native->scripts, std::vector<std::string>{"event"});

  window->mark_destroyed();
  EXPECT_FALSE(frame->alive());
  EXPECT_EQ(frame->native(), nullptr);
  run_page_script(loop, frame, "late");
  EXPECT_EQ(native->frame_scripts.size(), 1u);
}

}  // namespace
}  // namespace quillory
