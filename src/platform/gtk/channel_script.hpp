#pragma once
// The web view's own channel between page and host: `window.ipc` in the page, and a script in
// a world of its own that alone reaches the host's message handler. The names that tie the
// two together are drawn at every start.
#include <string>
#include <string_view>

namespace quillory::gtk {

struct ChannelNames {
  std::string world;      // the script world of the sending half
  std::string handler;    // the message handler, registered in that world only
  std::string event;      // the DOM event that carries a message from the page to that world
  std::string head_event;    // the DOM event that carries the lines in front of a long message's text
  std::string answer_event;  // the DOM event that carries a reply from that world to the page
  std::string frame_key;   // the property of a subframe's window that holds its marker
  std::string origin_key;  // the property of every window that holds its document's origin
  std::string order_key;   // the property of every window that holds back scripts a reply must precede
};

// Any thread. Drawn once per process.
const ChannelNames& channel_names();
// The page's half, run in every frame: keeps the document's origin, defines `window.ipc`,
// which prefixes each message with the frame's marker (empty in the top document) and the
// document's key, a line each (sent just before a long text instead, in an event of their own),
// and hands each answer that came back as a reply to the page's callback for it.
std::string channel_page_script();
// The sending half, run in the world `channel_names().world` of every frame: posts each
// message as the document's origin, a line break, the frame marker, a line break, the document's
// key, a line break and the text (a long text as a second string, after the rest),
// passes the text of each message's reply to the page's half while the document that posted it
// is still the frame's, and reports mouse presses and moves.
std::string channel_world_script();
// Any thread. A script that runs `script` only when the document it meets has the origin
// `origin` (the origin the page scripts kept for it, which its own scripts cannot change), and,
// unless `replies_sent` is empty, only once that document has been handed over as many replies
// as `replies_sent` names for its key (a JSON object of counts, none for a document it does not
// name).
std::string guarded_script(std::string_view origin, std::string_view replies_sent, std::string_view script);
// Any thread. A script for the top document that runs `script` in the subframe whose marker is
// `frame`, with `window`, `JSON` and `console` naming that frame's own; nothing happens when no
// frame of the top document's origin carries the marker.
std::string frame_script(std::string_view frame, std::string_view script);

}  // namespace quillory::gtk
