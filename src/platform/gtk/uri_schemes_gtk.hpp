#pragma once
// The "bridge" and "asset" URL schemes on WebKitGTK. WebKit accepts scheme names of its own, so
// pages use "bridge://localhost/..." and "asset://localhost/..." directly.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "host/schemes/asset_scheme.hpp"
#include "host/schemes/embedded_assets.hpp"
#include "platform/api/event_loop.hpp"

namespace quillory::gtk {

struct UriSchemeServices {
  std::shared_ptr<const schemes::EmbeddedAssets> assets;
  // Called on a pool thread for every asset request; nothing is allowed when it is empty.
  schemes::AssetPermits asset_permits;
  // Where the asset handler finishes its requests; lives as long as the process.
  platform::EventLoop* loop = nullptr;
};

// UI thread. Serves "bridge" and "asset" to the web views of `context` that
// `allow_uri_schemes` names, and registers both as secure and CORS-enabled so that a page of the
// application origin may load and fetch them. Only the first call for a context counts: a
// scheme keeps the handler it was first registered with. Call before any view of the context
// loads a page.
void register_uri_schemes(WebKitWebContext* context, UriSchemeServices services);

// UI thread. Lets the page in `view` use the two schemes, announcing `origin` in
// "Access-Control-Allow-Origin", while the view shows a document of that origin. Requests
// from a view never named here fail: only local windows get the schemes. Call before the view
// loads anything.
void allow_uri_schemes(WebKitWebView* view, const std::string& origin);

// UI thread. The two calls above for a local window's view, with the program's services:
// the embedded assets, `asset_permits` and `loop`. Call before the view loads its address.
void enable_uri_schemes(WebKitWebView* view, const std::string& origin, platform::EventLoop& loop,
                        schemes::AssetPermits asset_permits);

}  // namespace quillory::gtk
