#pragma once
// The desktop's own dialogs as the core sees them: file pickers and message boxes, each modal to
// the window that asked for it. Backends show them without blocking the UI thread and report
// the outcome through a callback, so several may be open at once.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/web_window.hpp"

namespace quillory::platform {

enum class PickerKind { OpenFile, OpenFolder, Save };

// One entry of a picker's type list: its shown name and glob patterns such as "*.png".
struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct FilePicker {
  PickerKind kind = PickerKind::OpenFile;
  bool multiple = false;               // open pickers only
  std::optional<std::string> title;    // none: the backend's own caption
  std::vector<FileFilter> filters;     // in the order shown; the first is selected
  std::optional<std::string> folder;   // where the picker opens
  std::optional<std::string> file_name;  // the name it proposes (UTF-8)
  friend bool operator==(const FilePicker&, const FilePicker&) = default;
};

enum class MessageKind { Info, Warning, Error };
enum class MessageButtons { Ok, YesNo, OkCancel };

struct MessageBox {
  std::string title;
  std::string message;
  MessageKind kind = MessageKind::Info;
  MessageButtons buttons = MessageButtons::Ok;
  friend bool operator==(const MessageBox&, const MessageBox&) = default;
};

class Dialogs {
 public:
  // The picked paths in the picker's order, as the file system spells them; none when the
  // picker was cancelled.
  using PickDone = std::function<void(std::optional<std::vector<std::string>> paths)>;
  // True when the box closed with OK or Yes.
  using MessageDone = std::function<void(bool accepted)>;

  virtual ~Dialogs() = default;

  // UI thread. Shows a picker modal to `owner` and returns at once. `done` runs once, on the
  // UI thread, when the picker closes; a picker whose owner closes first counts as cancelled.
  virtual void pick(WebWindow& owner, const FilePicker& picker, PickDone done) = 0;
  // UI thread. Shows a message box modal to `owner` and returns at once. `done` runs once, on
  // the UI thread; a box with Yes and No answers only with one of them, unless its owner
  // closes first, which answers false.
  virtual void show_message(WebWindow& owner, const MessageBox& box, MessageDone done) = 0;
};

}  // namespace quillory::platform
