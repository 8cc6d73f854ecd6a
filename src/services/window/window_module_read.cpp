// Reading the window module's requests into typed operations.
#include <array>

#include "bridge/op_table.hpp"
#include "services/window/window_module.hpp"

namespace quillory::window {
namespace {

// Index 0 is Logical and 1 is Physical; read_size and read_position branch on that index.
constexpr std::array<std::string_view, 2> kUnitNames = {"Logical", "Physical"};

// Reads {"type": "Logical"|"Physical", "data": {"width", "height"}}. Logical sizes are read as
// doubles, physical ones as unsigned 32-bit, so
// {"type":"Physical","data":{"width":800,"height":600}} gives PhysicalSize{800, 600}.
platform::Size read_size(const json::Value& value) {
  const auto unit = json::read_tag(value, "type", kUnitNames, "adjacently tagged enum Size");
  const json::Fields data(json::Fields(value, "adjacently tagged enum Size").raw("data"), "struct Size");
  if (unit == 0) return platform::LogicalSize{data.get<double>("width"), data.get<double>("height")};
  return platform::PhysicalSize{data.get<std::uint32_t>("width"), data.get<std::uint32_t>("height")};
}

// Has the same shape as sizes but with x and y; physical coordinates are signed 32-bit, so
// negative values are read.
platform::Position read_position(const json::Value& value) {
  const auto unit = json::read_tag(value, "type", kUnitNames, "adjacently tagged enum Position");
  const json::Fields data(json::Fields(value, "adjacently tagged enum Position").raw("data"), "struct Position");
  if (unit == 0) return platform::LogicalPosition{data.get<double>("x"), data.get<double>("y")};
  return platform::PhysicalPosition{data.get<std::int32_t>("x"), data.get<std::int32_t>("y")};
}

// A missing or null payload becomes nullopt; otherwise the tag picks Critical (index 0) or
// Informational (index 1).
std::optional<platform::UserAttention> read_attention(const json::Value* value) {
  if (value == nullptr || value->is_null()) return std::nullopt;
  static constexpr std::array<std::string_view, 2> kNames = {"Critical", "Informational"};
  const auto type = json::read_tag(*value, "type", kNames, "internally tagged enum UserAttentionType");
  return type == 0 ? platform::UserAttention::Critical : platform::UserAttention::Informational;
}

// The payload must be an object with an "icon" object holding "rgba", "width" and "height";
// whether the pixel count matches is checked later, by check_icon.
platform::Icon read_icon(const json::Value& value) {
  const json::Fields payload(value, "struct IconPayload");
  // Only raw pixels are accepted: a path or encoded image bytes fail here.
  const json::Fields icon(payload.raw("icon"), "struct RgbaIcon");
  return platform::Icon{icon.get<std::vector<std::uint8_t>>("rgba"), icon.get<std::uint32_t>("width"),
                        icon.get<std::uint32_t>("height")};
}

// Used for every command whose argument is mandatory; a missing payload fails through
// json::fail_missing, naming "payload".
const json::Value& required_payload(const json::Value* payload) {
  if (payload == nullptr) json::fail_missing("payload");
  return *payload;
}

// When the field reads as an empty optional, `fallback` is kept, so the defaults of a
// default-built WindowConfig survive.
template <class T>
T optional_field(const json::Fields& fields, std::string_view name, T fallback) {
  return fields.get<std::optional<T>>(name).value_or(std::move(fallback));
}

bool has_scheme(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == 0 || colon == text.npos) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!alpha(text[0])) return false;
  for (char c : text.substr(1, colon - 1)) {
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

WindowUrl window_url_from_text(std::string_view text) {
  if (has_scheme(text)) return ExternalUrl{std::string(text)};
  return AppPath{std::string(text)};
}

Command read_command(const json::Value& value) {
  Command command;
  // The tag's index in kCommandNames is cast straight to CommandKind, which relies on the
  // enumerators following that list's order.
  command.kind = static_cast<CommandKind>(
      json::read_tag(value, "type", kCommandNames, "adjacently tagged enum WindowManagerCmd"));
  // The payload may be null here; each case decides whether that is allowed.
  const json::Value* payload = value.find("payload");
  switch (command.kind) {
    case CommandKind::RequestUserAttention: command.payload = read_attention(payload); break;
    case CommandKind::SetResizable:
    case CommandKind::SetDecorations:
    case CommandKind::SetAlwaysOnTop:
    case CommandKind::SetFullscreen:
    case CommandKind::SetSkipTaskbar:
    case CommandKind::SetCursorGrab:
    case CommandKind::SetCursorVisible: command.payload = json::read_as<bool>(required_payload(payload)); break;
    case CommandKind::SetTitle: command.payload = json::read_as<std::string>(required_payload(payload)); break;
    case CommandKind::SetSize: command.payload = read_size(required_payload(payload)); break;
    case CommandKind::SetMinSize:
    case CommandKind::SetMaxSize:
      // Null, or no payload at all, removes the limit.
      command.payload = payload == nullptr || payload->is_null() ? std::optional<platform::Size>()
                                                                 : std::optional(read_size(*payload));
      break;
    case CommandKind::SetPosition:
    case CommandKind::SetCursorPosition: command.payload = read_position(required_payload(payload)); break;
    case CommandKind::SetIcon: command.payload = read_icon(required_payload(payload)); break;
    case CommandKind::SetCursorIcon:
      // An unknown cursor name does not fail; it becomes the default cursor.
      command.payload = cursor_icon_from_name(json::read_as<std::string>(required_payload(payload)));
      break;
    case CommandKind::ScaleFactor: case CommandKind::InnerPosition: case CommandKind::OuterPosition:
    case CommandKind::InnerSize: case CommandKind::OuterSize: case CommandKind::IsFullscreen:
    case CommandKind::IsMaximized: case CommandKind::IsDecorated: case CommandKind::IsResizable:
    case CommandKind::IsVisible: case CommandKind::CurrentMonitor: case CommandKind::PrimaryMonitor:
    case CommandKind::AvailableMonitors: case CommandKind::Theme: case CommandKind::Center:
    case CommandKind::Maximize: case CommandKind::Unmaximize: case CommandKind::ToggleMaximize:
    case CommandKind::Minimize: case CommandKind::Unminimize: case CommandKind::Show: case CommandKind::Hide:
    case CommandKind::Close: case CommandKind::SetFocus: case CommandKind::StartDragging: case CommandKind::Print:
    // A payload sent with any of these commands is never read, so it is ignored rather than
    // rejected.
    case CommandKind::InternalToggleMaximize: break;  // the command takes no payload
  }
  return command;
}

WindowConfig read_window_config(const json::Value& options) {
  const json::Fields fields(options, "struct WindowConfig");
  WindowConfig config;
  // Each optional_field call overwrites a default only when the field has a value. The x and y
  // fields and the min and max limits are stored as optionals, so their absence stays visible to
  // the window factory.
  config.label = optional_field(fields, "label", config.label);
  // The URL is classified by window_url_from_text; when there is none, config.url keeps its
  // default.
  if (auto url = fields.get<std::optional<std::string>>("url")) config.url = window_url_from_text(*url);
  config.fileDropEnabled = optional_field(fields, "fileDropEnabled", config.fileDropEnabled);
  config.center = optional_field(fields, "center", config.center);
  config.x = fields.get<std::optional<double>>("x");
  config.y = fields.get<std::optional<double>>("y");
  config.width = optional_field(fields, "width", config.width);
  config.height = optional_field(fields, "height", config.height);
  config.minWidth = fields.get<std::optional<double>>("minWidth");
  config.minHeight = fields.get<std::optional<double>>("minHeight");
  config.maxWidth = fields.get<std::optional<double>>("maxWidth");
  config.maxHeight = fields.get<std::optional<double>>("maxHeight");
  config.resizable = optional_field(fields, "resizable", config.resizable);
  config.title = optional_field(fields, "title", config.title);
  config.fullscreen = optional_field(fields, "fullscreen", config.fullscreen);
  config.focus = optional_field(fields, "focus", config.focus);
  config.transparent = optional_field(fields, "transparent", config.transparent);
  config.maximized = optional_field(fields, "maximized", config.maximized);
  config.visible = optional_field(fields, "visible", config.visible);
  config.decorations = optional_field(fields, "decorations", config.decorations);
  config.alwaysOnTop = optional_field(fields, "alwaysOnTop", config.alwaysOnTop);
  config.skipTaskbar = optional_field(fields, "skipTaskbar", config.skipTaskbar);
  // The theme name is matched case-sensitively. "Dark" fails with a value error, while null or an
  // absent field leaves the default theme.
  if (const json::Value* theme = fields.find("theme"); theme != nullptr && !theme->is_null()) {
    const auto name = json::read_as<std::string>(*theme);
    if (name == "light") {
      config.theme = Theme::Light;
    } else if (name == "dark") {
      config.theme = Theme::Dark;
    } else {
      json::fail_value(*theme, "`light` or `dark`");
    }
  }
  return config;
}

Manage read_op(const json::Value& message, std::type_identity<Manage>) {
  // Both operations nest their arguments under "data". Manage takes an optional target label and
  // the command under "cmd".
  const json::Fields data(json::Fields(message, "struct WindowCmd").raw("data"), "struct WindowData");
  Manage manage;
  manage.label = data.get<std::optional<std::string>>("label");
  manage.command = read_command(data.raw("cmd"));
  return manage;
}

CreateWebview read_op(const json::Value& message, std::type_identity<CreateWebview>) {
  const json::Fields data(json::Fields(message, "struct WindowCmd").raw("data"), "struct WindowData");
  // createWebview takes its whole configuration from data.options.
  return CreateWebview{read_window_config(data.raw("options"))};
}

namespace {

constexpr OpTable<Op, 2> kOps{{
    op<Op, Manage>("manage"),
    op<Op, CreateWebview>("createWebview"),
}};
static_assert(kOps.covers_variant());

}  // namespace

// The operation is chosen by the "cmd" field of the message, matched against the names in kOps.
Op read_op(const json::Value& message) { return kOps.read(message, "cmd", "internally tagged enum WindowCmd"); }

}  // namespace quillory::window
