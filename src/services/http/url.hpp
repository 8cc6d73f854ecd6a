#pragma once
// The module's requests carry URLs of the shared WHATWG parser.
#include "url/url.hpp"

namespace quillory::http {

using url::default_port;
using url::Host;
using url::HostKind;
using url::parse_url;
using url::Url;

}  // namespace quillory::http
