#pragma once
// SipHash (Aumasson and Bernstein), with the number of compression and finalisation rounds as
// parameters: SipHash-1-3 names the shortcut identifiers, SipHash-2-4 is the variant the
// published test vectors are for.
#include <cstdint>
#include <string_view>

namespace quillory {

struct SipHashKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// The 64-bit SipHash-c-d of `bytes`: `compression_rounds` SipRounds per 8-byte word and
// `finalization_rounds` at the end.
std::uint64_t siphash(std::string_view bytes, SipHashKey key, int compression_rounds,
                      int finalization_rounds);

inline std::uint64_t siphash13(std::string_view bytes, SipHashKey key = {}) {
  return siphash(bytes, key, 1, 3);
}

}  // namespace quillory
