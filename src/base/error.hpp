#pragma once
// The host's errors as values. Every error that reaches a page is one `Error`: a kind with a
// fixed text, an optional detail, and the chain of underlying causes. The page sees
// `value()`: the text followed by ": " and each cause in order.
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quillory {

enum class ErrorKind {
  Runtime,              // "runtime error: " + detail
  CreateWindow,         // "failed to create window"
  DuplicateLabel,       // "a window with label `<label>` already exists"
  WebviewNotFound,      // "webview not found: invalid label or it was closed"
  SendMessage,          // "failed to send message to the webview"
  AssetNotFound,        // "asset not found: " + path
  Json,                 // "JSON error: " + description
  UnknownApi,           // "unknown API: " + description
  FailedToExecuteApi,   // "failed to execute API: " + detail
  Io,                   // the system's description, no prefix
  InvalidIcon,          // "invalid icon: " + detail
  HttpClientNotInitialized,
  ApiNotAllowed,        // "'<feature>' not in the allowlist (<link>)"
  InvalidArgs,          // built by Error::invalid_args
  Setup,                // "error encountered during setup hook: " + detail
  PluginInitialization, // built by Error::plugin_initialization
  InvalidUrl,           // "invalid url: " + detail
  Task,                 // the task failure's own text
  PathNotAllowed,       // "path not allowed on the configured scope: " + path
  NotificationNotAllowed,
  UrlNotAllowed,        // "url not allowed on the configured scope: " + url
  SidecarNotAllowed,
  SidecarPath,
  ProgramNotAllowed,    // "program not allowed on the configured shell scope: " + path
  InvalidWindowUrl,     // "invalid window url: " + detail
  InvalidGlobPattern,   // "invalid glob pattern: " + detail
  Path,                 // "Path Error: " + message
  Other,                // a module's own fixed text, given whole
  // Not an answer: the request is deliberately left pending. A non-empty detail is an internal
  // fault of the task, which goes to the standard error stream instead of the page.
  Unanswered,
};

// Where the not-permitted text sends the reader for the list of enabled features.
inline constexpr std::string_view kAllowlistDocumentation =
    "https://quillory.invalid/docs/security/allowlist";

class Error {
 public:
  Error(ErrorKind kind, std::string detail = {});

  static Error not_allowed(std::string_view feature);
  static Error invalid_args(std::string_view argument, std::string_view command,
                            std::string_view description);
  static Error plugin_initialization(std::string_view plugin, std::string_view detail);
  static Error other(std::string text) { return Error(ErrorKind::Other, std::move(text)); }
  static Error io(std::string description) { return Error(ErrorKind::Io, std::move(description)); }

  // Adds an underlying cause; causes print after the text in the order they were added.
  Error& caused_by(std::string cause) &;
  Error&& caused_by(std::string cause) &&;

  ErrorKind kind() const { return kind_; }
  // The error's own text, without causes.
  const std::string& text() const { return text_; }
  const std::vector<std::string>& causes() const { return causes_; }
  // The text the page receives: text, then ": " and each cause.
  std::string value() const;

 private:
  ErrorKind kind_;
  std::string text_;
  std::vector<std::string> causes_;
};

// A value or an error. Deliberately small: `ok()`, `value()`, `error()`, and moves.
template <class T, class E = Error>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  E& error() & { return std::get<1>(state_); }
  const E& error() const& { return std::get<1>(state_); }
  E&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

struct Unit {};

}  // namespace quillory
