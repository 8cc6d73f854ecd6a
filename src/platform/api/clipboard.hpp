#pragma once
// The desktop's clipboard, text only.
#include <functional>
#include <optional>
#include <string>

namespace quillory::platform {

class Clipboard {
 public:
  using ReadDone = std::function<void(std::optional<std::string> text)>;

  virtual ~Clipboard() = default;

  // UI thread. Replaces whatever the clipboard holds with `text`, which stays available to
  // other programs for as long as this one runs.
  virtual void write_text(const std::string& text) = 0;
  // UI thread. Returns at once; `done` runs once, on the UI thread, with the clipboard's text
  // as UTF-8, or none when it holds no text (an image, nothing at all).
  virtual void read_text(ReadDone done) = 0;
};

}  // namespace quillory::platform
