#pragma once
// Buffers of many megabytes that are about to be written from start to end: a file's bytes, a
// message's text, the script that carries a large answer.
//
// Fresh memory is mapped a 4 KiB page at a time, each on a fault of its own. In a virtual
// machine a fault can cost several microseconds, so filling a buffer of tens of megabytes spends
// more time in faults than in writing. Where the kernel offers 2 MiB pages on request, asking for
// them spares all but one fault in 512.
#include <cstddef>

namespace quillory {

// A hint for the whole 2 MiB pages inside [data, data + size); nothing for buffers under a few
// megabytes, and nothing where the system has no such pages. Call it before the memory is written.
void prefer_large_pages(const void* data, std::size_t size);

// `reserve` on a std::string or std::vector, with the hint above for the room it makes.
template <class Buffer>
void reserve_large(Buffer& buffer, std::size_t size) {
  buffer.reserve(size);
  prefer_large_pages(buffer.data(), buffer.capacity() * sizeof(*buffer.data()));
}

}  // namespace quillory
