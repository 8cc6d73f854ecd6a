#pragma once
// `UrlScope`: the URLs that host-side HTTP requests may reach, as an ordered list of URL
// patterns compiled once at start-up. It never changes afterwards.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "services/http/url.hpp"
#include "services/http/url_pattern.hpp"

namespace quillory::http {

class UrlScope {
 public:
  UrlScope() = default;  // no pattern: every URL is refused

  // Fails with "scoped URL is not a valid glob pattern: `<pattern>`" for the first pattern
  // that does not compile.
  static Result<UrlScope> build(const std::vector<std::string>& patterns);

  // Any thread. Whether any pattern matches the URL's serialisation.
  bool permits(const Url& url) const;
  // Any thread. Nothing, or "url not allowed on the configured scope: <serialised URL>".
  Result<Unit> check(const Url& url) const;

  std::size_t size() const { return patterns_.size(); }

 private:
  std::vector<UrlPattern> patterns_;
};

}  // namespace quillory::http
