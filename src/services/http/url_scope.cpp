/*
 * Holds the compiled URL patterns and answers whether a URL's serialisation matches any of them,
 * in list order.
 */
#include "services/http/url_scope.hpp"

namespace quillory::http {

Result<UrlScope> UrlScope::build(const std::vector<std::string>& patterns) {
  UrlScope scope;
  for (const auto& text : patterns) {
    auto pattern = UrlPattern::compile(text);
    // The compiler's own syntax message is dropped; only the offending pattern text is reported,
    // and no later pattern is compiled.
    if (!pattern) return Error::other("scoped URL is not a valid glob pattern: `" + text + "`");
    scope.patterns_.push_back(std::move(pattern).value());
  }
  return scope;
}

bool UrlScope::permits(const Url& url) const {
  const std::string text = url.serialize();
  for (const auto& pattern : patterns_) {
    // The first matching pattern decides; an empty list refuses every URL.
    if (pattern.matches(text)) return true;
  }
  return false;
}

Result<Unit> UrlScope::check(const Url& url) const {
  // A refusal carries the serialised URL, with its query and user information as the URL holds
  // them.
  if (permits(url)) return Unit{};
  return Error(ErrorKind::UrlNotAllowed, url.serialize());
}

}  // namespace quillory::http
