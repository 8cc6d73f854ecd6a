#pragma once
// What every benchmark program shares: the allocator tuned as the program tunes it, and
// repeatable payloads.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/allocator.hpp"

namespace quillory::bench {

// The program tunes its allocator at start; measure under the same conditions.
inline const bool kAllocatorTuned = (tune_allocator_for_large_messages(), true);

// Bytes from a fixed linear congruential sequence: the same payload on every run.
inline std::vector<std::uint8_t> pseudo_random_bytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t state = 12345;
  for (auto& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(state >> 16);
  }
  return bytes;
}

}  // namespace quillory::bench
