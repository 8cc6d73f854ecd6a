/*
 * Turns the typed dialog commands into platform picker and message-box requests, and turns the
 * user's pick back into the page's JSON answer. open_picker and save_picker fill a
 * platform::FilePicker from the options, and both share picker_filters and, through
 * apply_default_path, default_location. message_box fills a box whose kind comes from
 * message_kind. Once the picker returns, answer_pick widens the path scopes with each picked path,
 * shaped by open_shape or kSaveShape, and only then writes the paths as a JSON string or array.
 */
#include "services/dialog/dialog_ops.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/percent_decode.hpp"
#include "base/utf8.hpp"
#include "json/write.hpp"

namespace quillory::dialog {
namespace {

// Only the ASCII letters A to Z are folded, byte by byte, and every other byte passes unchanged,
// so "WARNING" matches but non-ASCII look-alikes do not.
std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool is_existing_folder(std::string_view path) {
  std::error_code ignored;
  // Any filesystem error, such as a missing path or denied access, is swallowed and reads as "not
  // a folder", so the path falls through to the parent-and-name split.
  return std::filesystem::is_directory(std::filesystem::path(std::string(path)), ignored);
}

}  // namespace

DefaultLocation default_location(std::string_view default_path) {
  // Both optionals stay empty, and apply_default_path then clears any folder or name the picker
  // had.
  if (default_path.empty() || default_path.find('\0') != std::string_view::npos) return {};
  if (is_existing_folder(default_path)) return {std::string(default_path), std::nullopt};

  // Separators at the end do not make another component: "a/b/" names "b" in "a".
  std::string_view trimmed = default_path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
  // Traces: "/docs/report.txt" gives folder "/docs" and name "report.txt"; "/x" gives folder "/";
  // "report.txt" gives a name and no folder; "/" alone keeps its slash, finds an empty name and
  // opens as folder "/".
  const auto slash = trimmed.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  // A last component of "." or ".." names a folder, not a file, so a path like "a/.." opens as a
  // folder exactly as given.
  const bool has_name = !name.empty() && name != "." && name != "..";
  if (!has_name) return {std::string(default_path), std::nullopt};

  DefaultLocation location;
  // Only the proposed name goes through utf8_lossy; the folder keeps the raw bytes of the path.
  location.file_name = schemes::utf8_lossy(name);
  if (slash != std::string_view::npos) {
    // The parent of "/name" is the root itself.
    location.folder = std::string(trimmed.substr(0, slash == 0 ? 1 : slash));
  }
  return location;
}

std::vector<platform::FileFilter> picker_filters(const std::vector<FileTypeFilter>& filters) {
  std::vector<platform::FileFilter> out;
  out.reserve(filters.size());
  for (const auto& filter : filters) {
    platform::FileFilter entry{filter.name, {}};
    // Example: {"Images", {"png", "jpg"}} becomes "Images" with "*.png" and "*.jpg"; a filter with
    // no extensions gives an entry with no patterns.
    for (const auto& extension : filter.extensions) entry.patterns.push_back("*." + extension);
    out.push_back(std::move(entry));
  }
  return out;
}

namespace {

void apply_default_path(platform::FilePicker& picker, const std::optional<std::string>& default_path) {
  if (!default_path) return;
  auto location = default_location(*default_path);
  picker.folder = std::move(location.folder);
  picker.file_name = std::move(location.file_name);
}

}  // namespace

platform::FilePicker open_picker(const OpenPickerOptions& options) {
  platform::FilePicker picker;
  picker.kind = options.directory ? platform::PickerKind::OpenFolder : platform::PickerKind::OpenFile;
  picker.multiple = options.multiple;
  picker.title = options.title;
  picker.filters = picker_filters(options.filters);
  apply_default_path(picker, options.default_path);
  return picker;
}

platform::FilePicker save_picker(const SavePickerOptions& options) {
  platform::FilePicker picker;
  picker.kind = platform::PickerKind::Save;
  picker.title = options.title;
  picker.filters = picker_filters(options.filters);
  apply_default_path(picker, options.default_path);
  return picker;
}

platform::MessageKind message_kind(const std::optional<std::string>& type) {
  // A missing type and an unrecognised type both give Info.
  if (!type) return platform::MessageKind::Info;
  const std::string lower = lower_ascii(*type);
  if (lower == "warning") return platform::MessageKind::Warning;
  if (lower == "error") return platform::MessageKind::Error;
  return platform::MessageKind::Info;
}

platform::MessageBox message_box(const MessageArgs& args, platform::MessageButtons buttons,
                                 std::string_view product_name) {
  // Without a title, the product name is shown as the title.
  return {args.title.value_or(std::string(product_name)), args.message, message_kind(args.type), buttons};
}

PickShape open_shape(const OpenPickerOptions& options) {
  // recursive counts only for folder picks, so a file pick with recursive set still gets recursive
  // false.
  return {options.directory, options.directory && options.recursive, options.multiple};
}

Outcome answer_pick(const std::optional<std::vector<std::string>>& picked, PickShape shape, PathScopes& scopes) {
  // A cancelled picker has no vector; it answers JSON null and touches no scope.
  if (!picked) return JsonText::null();
  for (const auto& path : *picked) {
    // Folder picks widen with a folder entry that carries the recursive flag, and file picks widen
    // with a single file.
    auto widened = shape.folders ? scopes.widen_with_folder(path, shape.recursive) : scopes.widen_with_file(path);
    if (!widened) return std::move(widened).error();
  }
  const auto& paths = *picked;
  if (!std::all_of(paths.begin(), paths.end(), [](const std::string& p) { return utf8::is_valid(p); })) {
    return Error::other("path contains invalid UTF-8 characters");
  }
  if (!shape.many) {
    // A picker for one item that reports none has nothing to give: the same as a cancel.
    if (paths.empty()) return JsonText::null();
    return JsonText{json::quote(paths.front())};
  }
  // The array is built by hand: paths a and b become ["a","b"], each element quoted by
  // json::quote, and an empty list becomes [].
  JsonText out{"["};
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i != 0) out.text += ',';
    out.text += json::quote(paths[i]);
  }
  out.text += ']';
  return out;
}

}  // namespace quillory::dialog
