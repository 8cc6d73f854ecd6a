#include "core/allocator.hpp"

#include <cstdlib>  // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillory {

void tune_allocator_for_large_messages() {
#if defined(__GLIBC__)
  // Every block comes from the heap rather than from a mapping of its own, and up to
  // 256 MiB of free space at the top of the heap is kept rather than trimmed.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace quillory
