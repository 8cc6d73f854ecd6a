#pragma once
// Cuts a child's output into lines as its reads arrive.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::shell {

// The most one read of a child's output pipe takes.
inline constexpr std::size_t kOutputReadSize = 8192;

// A line ends at the first "\n" in what is left of the latest read or, when that holds no
// "\n", at its first "\r". The delimiter belongs to the line, but a final "\n" is dropped:
// "a\r\n" read at once gives the line "a\r", and a lone "\r" stays at the end of its line.
// Because the cut depends on what one read delivered, the same bytes split differently
// across reads can give different lines; that is how the output reaches the page.
class LineCutter {
 public:
  // The lines that the bytes of one read complete, in order.
  std::vector<std::string> feed(std::string_view chunk);
  // End of stream: the last line when it had no delimiter.
  std::optional<std::string> finish();

 private:
  std::string pending_;
};

// Nothing when `text` is well-formed UTF-8, otherwise what is wrong with it and where.
std::optional<std::string> describe_invalid_utf8(std::string_view text);

}  // namespace quillory::shell
