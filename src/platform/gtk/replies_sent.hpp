#pragma once
// How many replies a web view's top documents have been sent: a script the host runs after a
// reply must not overtake it in the page, and the page can hold it back only if it knows how
// many replies came before it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillory::gtk {

// UI thread. Counts the replies to the last few documents replied to, by the key each document
// drew for itself; an older document than those is gone and needs no count.
class RepliesSent {
 public:
  void count(std::string_view document);
  bool empty() const { return documents_.empty(); }
  // A JSON object of the counts by document key.
  const std::string& json() const;

 private:
  static constexpr std::size_t kDocuments = 4;
  std::vector<std::pair<std::string, std::uint64_t>> documents_;
  mutable std::string json_;
  mutable bool stale_ = true;
};

}  // namespace quillory::gtk
