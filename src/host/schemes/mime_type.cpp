#include "host/schemes/mime_type.hpp"

#include <magic.h>

#include <algorithm>
#include <array>
#include <utility>

namespace quillory::schemes {
namespace {

// One libmagic handle per thread: a handle must not be used by two threads at once, and
// loading the database once per worker is cheaper than a lock around every sniff.
class MagicHandle {
 public:
  MagicHandle() : cookie_(magic_open(MAGIC_MIME_TYPE | MAGIC_MIME_ENCODING)) {
    if (cookie_ != nullptr && magic_load(cookie_, nullptr) != 0) {
      magic_close(cookie_);
      cookie_ = nullptr;
    }
  }
  ~MagicHandle() {
    if (cookie_ != nullptr) magic_close(cookie_);
  }
  MagicHandle(const MagicHandle&) = delete;
  MagicHandle& operator=(const MagicHandle&) = delete;

  magic_t get() const { return cookie_; }

 private:
  magic_t cookie_;
};

// Types libmagic reports for bytes that carry no recognisable format of their own.
constexpr std::array<std::string_view, 4> kNoFormat = {"application/octet-stream", "application/x-empty",
                                                      "inode/x-empty", "text/plain"};

// Document formats whose leading bytes are mostly printable, so that libmagic gives them a
// text charset, although they are binary formats all the same.
constexpr std::array<std::string_view, 2> kTextLikeDocuments = {"application/pdf", "application/postscript"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kSuffixTypes = {{
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"bin", "application/octet-stream"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"mp4", "video/mp4"},
}};

}  // namespace

std::optional<std::string> sniff_binary_type(std::string_view leading_bytes) {
  if (leading_bytes.empty()) return std::nullopt;
  thread_local MagicHandle magic;
  if (magic.get() == nullptr) return std::nullopt;
  const std::string_view bytes = leading_bytes.substr(0, kSniffBytes);
  const char* answer = magic_buffer(magic.get(), bytes.data(), bytes.size());
  if (answer == nullptr) return std::nullopt;
  // The answer reads "type/subtype; charset=...". Text of any kind carries a real charset and
  // is left to the suffix table, like every format the sniffer cannot name.
  const std::string_view text(answer);
  const auto semicolon = text.find(';');
  const std::string_view type = text.substr(0, semicolon);
  const std::string_view rest = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon);
  const bool binary = rest.find("charset=binary") != std::string_view::npos;
  if (!binary && std::find(kTextLikeDocuments.begin(), kTextLikeDocuments.end(), type) == kTextLikeDocuments.end()) {
    return std::nullopt;
  }
  for (const auto none : kNoFormat) {
    if (type == none) return std::nullopt;
  }
  if (type.find('/') == std::string_view::npos) return std::nullopt;
  return std::string(type);
}

std::string_view mime_type_for_suffix(std::string_view path) {
  const auto dot = path.rfind('.');
  const std::string_view suffix = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const auto& [name, type] : kSuffixTypes) {
    if (name == suffix) return type;
  }
  return "text/html";
}

std::string mime_type_for(std::string_view leading_bytes, std::string_view path) {
  if (!path.ends_with(".svg")) {
    if (auto sniffed = sniff_binary_type(leading_bytes)) return std::move(*sniffed);
  }
  return std::string(mime_type_for_suffix(path));
}

}  // namespace quillory::schemes
