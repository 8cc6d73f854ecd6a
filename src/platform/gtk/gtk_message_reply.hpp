#pragma once
// The reply to one script message: how a request's answer goes back to the document that
// posted it.
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/api/message_reply.hpp"
#include "platform/gtk/replies_sent.hpp"

namespace quillory::gtk {

class GtkMessageReply final : public platform::MessageReply {
 public:
  // UI thread. `top_documents` counts the documents the web view's top frame has committed so
  // far; the reply reaches its sender while that count stays where it was. `context` is the one
  // the message's own value lives in, where the reply's value is made. A reply to the top
  // document is counted in `replies_sent` under the key its document drew; a subframe's has none.
  GtkMessageReply(WebKitScriptMessageReply* reply, JSCContext* context,
                  std::shared_ptr<const std::uint64_t> top_documents, std::shared_ptr<RepliesSent> replies_sent,
                  std::string_view document);
  ~GtkMessageReply() override;
  GtkMessageReply(const GtkMessageReply&) = delete;
  GtkMessageReply& operator=(const GtkMessageReply&) = delete;

  bool reaches_sender() const override;
  void send(std::string text) override;

 private:
  // Both owned, and released on the UI thread only.
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::shared_ptr<const std::uint64_t> top_documents_;
  std::uint64_t document_;
  std::shared_ptr<RepliesSent> replies_sent_;
  std::string document_key_;
  std::thread::id ui_thread_;
};

}  // namespace quillory::gtk
