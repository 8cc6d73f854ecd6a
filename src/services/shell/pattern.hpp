#pragma once
// A regular expression as the shell scope configures it: compiled once, kept with its source
// text, which refusal texts quote.
#include <memory>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace re2 {
class RE2;
}

namespace quillory::shell {

class Pattern {
 public:
  // Start-up. Fails with the engine's description when `source` is not a valid expression.
  static Result<Pattern> compile(std::string source);

  const std::string& source() const { return source_; }
  // Any thread. True when the whole of `text` matches.
  bool matches_whole(std::string_view text) const;
  // Any thread. True when a match is found anywhere in `text`; anchors in the pattern
  // itself still hold.
  bool finds_in(std::string_view text) const;

 private:
  Pattern(std::string source, std::shared_ptr<const re2::RE2> compiled)
      : source_(std::move(source)), compiled_(std::move(compiled)) {}

  std::string source_;
  std::shared_ptr<const re2::RE2> compiled_;
};

}  // namespace quillory::shell
