/*
 * Wraps RE2. `compile` builds the expression once, with the engine's error logging off, and keeps
 * it behind a shared pointer, so copies of a Pattern share one compiled object. The two match
 * calls differ only in whether the whole text must match.
 */
#include "services/shell/pattern.hpp"

#include <re2/re2.h>

namespace quillory::shell {

Result<Pattern> Pattern::compile(std::string source) {
  RE2::Options options;
  options.set_log_errors(false);
  auto compiled = std::make_shared<const RE2>(source, options);
  if (!compiled->ok()) {
    return Error::other("invalid shell scope pattern " + source + ": " + compiled->error());
  }
  return Pattern(std::move(source), std::move(compiled));
}

bool Pattern::matches_whole(std::string_view text) const {
  return RE2::FullMatch(re2::StringPiece(text.data(), text.size()), *compiled_);
}

bool Pattern::finds_in(std::string_view text) const {
  return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *compiled_);
}

}  // namespace quillory::shell
