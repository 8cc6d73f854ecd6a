// The URL parser and serialiser.
//
// Invariants: a parsed URL's serialisation parses to the same URL and serialises to itself;
// without its fragment it is the same text cut at "#"; the port is never the scheme's default.
#include <string>

#include "base/utf8.hpp"
#include "fuzz_support.hpp"
#include "services/http/url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillory;
  using namespace quillory::fuzz;
  const std::string_view input = as_text(data, size);
  auto url = http::parse_url(input);
  if (!url) {
    check(!url.error().empty(), "a refusal says why", input);
    return 0;
  }
  const http::Url& parsed = url.value();
  const std::string href = parsed.serialize();
  check(is_ascii(href), "a serialised URL is ASCII", href);
  check(!parsed.port || parsed.port != http::default_port(parsed.scheme), "no default port kept", href);
  auto again = http::parse_url(href);
  check(again.ok(), "a serialised URL parses", href);
  check(again.value() == parsed, "a serialised URL parses to the same URL", std::string(input) + " -> " + href);
  check(again.value().serialize() == href, "serialising is a fixed point", href);
  const std::string without = parsed.serialize(true);
  check(href.starts_with(without) && (href.size() == without.size() || href[without.size()] == '#'),
        "the fragment is what follows the first unescaped #", href);
  return 0;
}
