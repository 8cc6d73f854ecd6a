/*
 * Keeps per-document reply counts ordered from least to most recently replied to, and caches their
 * JSON text until the next count marks it stale.
 */
#include "platform/gtk/replies_sent.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "json/write.hpp"

namespace quillory::gtk {

void RepliesSent::count(std::string_view document) {
  stale_ = true;
  // The document replied to last sits at the back.
  if (!documents_.empty() && documents_.back().first == document) {
    ++documents_.back().second;
    return;
  }
  // Otherwise a found entry moves to the back with its count: {a:2,b:1} then count("a") gives
  // {b:1,a:3}.
  const auto found = std::find_if(documents_.rbegin(), documents_.rend(),
                                  [&](const auto& entry) { return entry.first == document; });
  std::uint64_t sent = 0;
  if (found != documents_.rend()) {
    sent = found->second;
    documents_.erase(std::next(found).base());
  } else if (documents_.size() == kDocuments) {
    documents_.erase(documents_.begin());
  }
  documents_.emplace_back(std::string(document), sent + 1);
}

const std::string& RepliesSent::json() const {
  if (!stale_) return json_;
  std::string out(1, '{');
  for (const auto& [document, sent] : documents_) {
    if (out.size() > 1) out.push_back(',');
    json::append_string(out, document);
    out.push_back(':');
    out.append(std::to_string(sent));
  }
  out.push_back('}');
  json_ = std::move(out);
  stale_ = false;
  return json_;
}

}  // namespace quillory::gtk
