#pragma once
// The way back to the document that posted one page message, for a backend whose message
// channel can answer a message through the message itself.
#include <memory>
#include <string>

namespace quillory::platform {

// Created, used and destroyed on the UI thread; it may be handed through other threads on
// the way. One that is destroyed without `send` tells its document that no answer comes.
class MessageReply {
 public:
  virtual ~MessageReply() = default;
  // False once the document that posted the message is no longer the one its frame shows;
  // whatever is meant for it must then go the way scripts go.
  virtual bool reaches_sender() const = 0;
  // Hands `text` to the document that posted the message. At most once.
  virtual void send(std::string text) = 0;
};

using MessageReplyPtr = std::unique_ptr<MessageReply>;

}  // namespace quillory::platform
