// Scripts for one page run in the order they were handed over, from whichever thread.
#include <gtest/gtest.h>

#include <thread>

#include "core/window.hpp"
#include "platform/headless/headless.hpp"

namespace quillory {
namespace {

TEST(PageScriptOrder, AScriptFromTheUiThreadWaitsForOnesQueuedBeforeIt) {
  platform::HeadlessEventLoop loop;
  auto native = std::make_shared<platform::HeadlessWindow>();
  auto window = std::make_shared<Window>("main", native);

  // A task registers a listener; then, on the UI thread, the event it listens for is sent.
  std::thread task([&] { run_page_script(loop, window, "register"); });
  task.join();
  run_page_script(loop, window, "event");
  loop.run_until([&] { return native->scripts.size() == 2; });
  EXPECT_EQ(native->scripts, (std::vector<std::string>{"register", "event"}));

  // With nothing queued, the UI thread's script runs at once.
  run_page_script(loop, window, "now");
  EXPECT_EQ(native->scripts.back(), "now");
}

}  // namespace
}  // namespace quillory
