// Origins written as a browser writes `window.origin`.
#include <gtest/gtest.h>

#include "url/origin.hpp"

namespace quillory::url {
namespace {

TEST(Origin, SerialisedAsABrowserDoes) {
  const struct {
    const char* url;
    const char* origin;
  } cases[] = {
      {"https://members.example.com/", "https://members.example.com"},
      {"https://Members.Example.com:443/", "https://members.example.com"},
      {"HTTPS://MEMBERS.EXAMPLE.COM/a/b?c#d", "https://members.example.com"},
      {"http://127.0.0.1:8741/", "http://127.0.0.1:8741"},
      {"http://localhost:80/", "http://localhost"},
      {"https://example.com:8443/x", "https://example.com:8443"},
      {"https://user:pw@[0:0:0:0:0:0:0:1]:9000/", "https://[::1]:9000"},
      {"https://B\xC3\xBC" "cher.example/", "https://xn--bcher-kva.example"},
      {"wss://example.com:443/socket", "wss://example.com"},
      {"blob:https://Example.com:443/0b8c-11", "https://example.com"},
      {"blob:foo://example.com/x", "null"},
      {"file:///etc/hostname", "null"},
      {"data:text/html,<p>", "null"},
      {"about:blank", "null"},
      {"bridge://localhost/index.html", "null"},
      {"not a url", "null"},
      {"https://", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_of(c.url), c.origin) << c.url;
}

}  // namespace
}  // namespace quillory::url
