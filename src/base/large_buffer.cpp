#include "base/large_buffer.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quillory {

void prefer_large_pages(const void* data, std::size_t size) {
#if defined(__linux__)
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  if (size < 2 * kLargePage) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const auto first = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const auto last = (begin + size) & ~(kLargePage - 1);
  // Only a hint: where it is refused, the buffer is simply mapped in small pages.
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace quillory
