#pragma once
// A native top-level window holding one web view, as the core sees it. UI thread only.
#include <string>

namespace quillory::platform {

class WebWindow {
 public:
  virtual ~WebWindow() = default;
  // Runs `script` in the window's current page; its result and failures are ignored.
  virtual void evaluate_script(const std::string& script) = 0;
};

}  // namespace quillory::platform
