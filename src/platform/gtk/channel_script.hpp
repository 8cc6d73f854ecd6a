#pragma once
// The web view's own channel between page and host: `window.ipc` in the page, and a script in
// a world of its own that alone reaches the host's message handler. The names that tie the
// two together are drawn at every start.
#include <string>

namespace quillory::gtk {

struct ChannelNames {
  std::string world;    // the script world of the sending half
  std::string handler;  // the message handler, registered in that world only
  std::string event;    // the DOM event that carries a message from the page to that world
};

// Any thread. Drawn once per process.
const ChannelNames& channel_names();
// The page's half: defines `window.ipc`.
std::string channel_page_script();
// The sending half, run in the world `channel_names().world`: posts each message with the
// origin of the document that sent it, and reports mouse presses and moves.
std::string channel_world_script();

}  // namespace quillory::gtk
