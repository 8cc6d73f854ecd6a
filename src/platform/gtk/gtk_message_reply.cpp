#include "platform/gtk/gtk_message_reply.hpp"

#include <utility>

#include "platform/gtk/g_object_ptr.hpp"

namespace quillory::gtk {

GtkMessageReply::GtkMessageReply(WebKitScriptMessageReply* reply, JSCContext* context,
                                 std::shared_ptr<const std::uint64_t> top_documents,
                                 std::shared_ptr<RepliesSent> replies_sent, std::string_view document)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(JSC_CONTEXT(g_object_ref(context))),
      top_documents_(std::move(top_documents)),
      document_(*top_documents_),
      replies_sent_(std::move(replies_sent)),
      document_key_(document),
      ui_thread_(std::this_thread::get_id()) {}

GtkMessageReply::~GtkMessageReply() {
  // The last reference answers the message with `undefined` unless it was answered: the page
  // takes that as no answer at all. Only the UI thread may do that; a reply that ends anywhere
  // else was dropped by an event loop that has already ended, and goes with the process.
  if (std::this_thread::get_id() != ui_thread_) return;
  webkit_script_message_reply_unref(reply_);
  g_object_unref(context_);
}

bool GtkMessageReply::reaches_sender() const { return *top_documents_ == document_; }

void GtkMessageReply::send(std::string text) {
  // The engine copies the text into its own string; the bytes are borrowed until then.
  auto* owned = new std::string(std::move(text));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  const GObjectPtr<JSCValue> value = adopt_object(jsc_value_new_string_from_bytes(context_, bytes));
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(reply_, value.get());
  if (replies_sent_) replies_sent_->count(document_key_);
}

}  // namespace quillory::gtk
