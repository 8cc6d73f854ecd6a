#pragma once
// The typed core of module "Dialog": what each command asks of the desktop's dialogs, and what
// the page gets back once the user has answered.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/module.hpp"
#include "platform/api/dialogs.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory::dialog {

struct FileTypeFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the leading dot
};

struct OpenPickerOptions {
  std::optional<std::string> title;
  std::vector<FileTypeFilter> filters;
  bool multiple = false;
  bool directory = false;
  std::optional<std::string> default_path;
  bool recursive = false;  // with `directory`: picked folders open everything below them
};

struct SavePickerOptions {
  std::optional<std::string> title;
  std::vector<FileTypeFilter> filters;
  std::optional<std::string> default_path;
};

struct MessageArgs {
  std::string message;
  std::optional<std::string> title;  // none: the product name
  std::optional<std::string> type;   // "warning", "error", anything else: information
};

struct OpenDialog {
  OpenPickerOptions options;
};
struct SaveDialog {
  SavePickerOptions options;
};
struct MessageDialog {
  MessageArgs args;
};
struct AskDialog {
  MessageArgs args;
};
struct ConfirmDialog {
  MessageArgs args;
};
using Op = std::variant<OpenDialog, SaveDialog, MessageDialog, AskDialog, ConfirmDialog>;

// Where a picker opens for a `defaultPath`: an existing folder opens as it is; any other path
// opens in its parent (when that is not empty) with its last component proposed as the name;
// a path without a parent or a last component opens as a folder. A path holding a NUL names
// nothing the system could open and is left out.
struct DefaultLocation {
  std::optional<std::string> folder;
  std::optional<std::string> file_name;
  friend bool operator==(const DefaultLocation&, const DefaultLocation&) = default;
};
DefaultLocation default_location(std::string_view default_path);

// One type-list entry per filter, in order, matching "*." + each extension.
std::vector<platform::FileFilter> picker_filters(const std::vector<FileTypeFilter>& filters);

platform::FilePicker open_picker(const OpenPickerOptions& options);
platform::FilePicker save_picker(const SavePickerOptions& options);

// The kind of a box from the page's `type`, compared in lower case.
platform::MessageKind message_kind(const std::optional<std::string>& type);
platform::MessageBox message_box(const MessageArgs& args, platform::MessageButtons buttons,
                                 std::string_view product_name);

// How a pick is added to the scopes and written for the page.
struct PickShape {
  bool folders = false;    // folder entries instead of single files
  bool recursive = false;  // folder entries open everything below them
  bool many = false;       // an array instead of one string
};
PickShape open_shape(const OpenPickerOptions& options);
inline constexpr PickShape kSaveShape{};

// The page's answer for a pick: null when cancelled; otherwise each path widens the file scope
// and then the asset scope, in order, and the paths are written as one string or an array.
// The first failing addition ends with its error (additions made stay); a path that is not
// UTF-8 fails after the scopes have taken it.
Outcome answer_pick(const std::optional<std::vector<std::string>>& picked, PickShape shape, PathScopes& scopes);

}  // namespace quillory::dialog
