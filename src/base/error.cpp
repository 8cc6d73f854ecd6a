/*
 * Builds the text an Error reports from its kind and detail. text_of gives each kind one of three
 * texts: a fixed message, a prefix followed by the detail, or the detail alone. The constructor
 * stores that text once, so later calls only read it. The named constructors compose the detail
 * for allowlist, argument and plugin failures. caused_by appends causes in order, and value()
 * joins them after the text.
 */
#include "base/error.hpp"

namespace quillory {
namespace {

// Takes the detail by value, so the kinds that return it alone can move it out without a copy.
std::string text_of(ErrorKind kind, std::string detail) {
  // Builds "prefix + detail"; for example, Json with detail "bad token" gives "JSON error: bad
  // token".
  auto with = [&](std::string_view prefix) { return std::string(prefix) + detail; };
  switch (kind) {
    case ErrorKind::Runtime: return with("runtime error: ");
    case ErrorKind::CreateWindow: return "failed to create window";
    // The detail is the label itself, placed inside backticks rather than after a prefix.
    case ErrorKind::DuplicateLabel: return "a window with label `" + detail + "` already exists";
    case ErrorKind::WebviewNotFound: return "webview not found: invalid label or it was closed";
    case ErrorKind::SendMessage: return "failed to send message to the webview";
    case ErrorKind::AssetNotFound: return with("asset not found: ");
    case ErrorKind::Json: return with("JSON error: ");
    case ErrorKind::UnknownApi: return with("unknown API: ");
    case ErrorKind::FailedToExecuteApi: return with("failed to execute API: ");
    case ErrorKind::InvalidIcon: return with("invalid icon: ");
    case ErrorKind::HttpClientNotInitialized: return "http client dropped or not initialized";
    case ErrorKind::Setup: return with("error encountered during setup hook: ");
    case ErrorKind::InvalidUrl: return with("invalid url: ");
    case ErrorKind::PathNotAllowed: return with("path not allowed on the configured scope: ");
    case ErrorKind::NotificationNotAllowed:
      return "sending notification was not allowed by the user";
    case ErrorKind::UrlNotAllowed: return with("url not allowed on the configured scope: ");
    case ErrorKind::SidecarNotAllowed:
      return with("sidecar not configured under `bridge.conf.json > bridge > bundle > externalBin`: ");
    case ErrorKind::SidecarPath:
      return with("sidecar configuration found, but unable to create a path to it: ");
    case ErrorKind::ProgramNotAllowed:
      return with("program not allowed on the configured shell scope: ");
    case ErrorKind::InvalidWindowUrl: return with("invalid window url: ");
    case ErrorKind::InvalidGlobPattern: return with("invalid glob pattern: ");
    case ErrorKind::Path: return with("Path Error: ");
    // These carry a complete text of their own.
    case ErrorKind::Io:
    case ErrorKind::Task:
    case ErrorKind::ApiNotAllowed:
    case ErrorKind::InvalidArgs:
    case ErrorKind::PluginInitialization:
    case ErrorKind::Other:
    case ErrorKind::Unanswered: return detail;
  }
  // Reached only for a value outside the listed enumerators, such as one cast from an integer; the
  // detail is then kept as it is.
  return detail;
}

}  // namespace

// The text is fixed here, so the kind and detail cannot be changed afterwards without building a
// new Error.
Error::Error(ErrorKind kind, std::string detail) : kind_(kind), text_(text_of(kind, std::move(detail))) {}

// Quotes the feature and appends kAllowlistDocumentation in parentheses; ApiNotAllowed passes this
// text through unchanged.
Error Error::not_allowed(std::string_view feature) {
  return Error(ErrorKind::ApiNotAllowed, "'" + std::string(feature) + "' not in the allowlist (" +
                                             std::string(kAllowlistDocumentation) + ")");
}

Error Error::invalid_args(std::string_view argument, std::string_view command,
                          std::string_view description) {
  return Error(ErrorKind::InvalidArgs, "invalid args `" + std::string(argument) + "` for command `" +
                                           std::string(command) + "`: " + std::string(description));
}

Error Error::plugin_initialization(std::string_view plugin, std::string_view detail) {
  return Error(ErrorKind::PluginInitialization,
               "failed to initialize plugin `" + std::string(plugin) + "`: " + std::string(detail));
}

// The lvalue overload returns a reference, so causes can be added to a named Error in a chain.
Error& Error::caused_by(std::string cause) & {
  causes_.push_back(std::move(cause));
  return *this;
}

// The rvalue overload moves the Error out, so `Error(...).caused_by(a).caused_by(b)` can be
// returned or stored without a copy.
Error&& Error::caused_by(std::string cause) && {
  causes_.push_back(std::move(cause));
  return std::move(*this);
}

// Joins the text and each cause with ": " in the order they were added; for example, text "invalid
// url: x" with causes "a" and "b" gives "invalid url: x: a: b". With no causes the result is the
// text alone.
std::string Error::value() const {
  std::string out = text_;
  for (const auto& cause : causes_) {
    out += ": ";
    out += cause;
  }
  return out;
}

}  // namespace quillory
