/*
 * Computes the keyed 64-bit SipHash-c-d of a byte string. The input is cut into little-endian
 * 8-byte words, and `compress` folds each one into a four-lane state. A last word then carries the
 * tail bytes and the length. After that, finalization rounds mix the state, and its lanes are
 * XORed into the result.
 */
#include "services/shortcut/siphash.hpp"

#include <bit>

namespace quillory {
namespace {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  // One SipRound: add-rotate-xor steps work on v0 with v1 and v2 with v3, then cross the pairs;
  // the rotation amounts are fixed by the algorithm.
  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void rounds(int count) {
    for (int i = 0; i < count; ++i) round();
  }

  // The word enters v3 before the rounds and v0 after them, so it affects the state on both sides
  // of the mixing.
  void compress(std::uint64_t word, int count) {
    v3 ^= word;
    rounds(count);
    v0 ^= word;
  }
};

// Words are read little-endian whatever the machine's byte order.
std::uint64_t read_le(std::string_view bytes, std::size_t offset, std::size_t length) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < length; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
  }
  return word;
}

}  // namespace

std::uint64_t siphash(std::string_view bytes, SipHashKey key, int compression_rounds,
                      int finalization_rounds) {
  SipState state{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
                 key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
  // `full` is the length rounded down to a multiple of 8. For example, 13 bytes give full = 8,
  // which is one whole word plus a 5-byte tail; 16 bytes give full = 16 and an empty tail.
  const std::size_t full = bytes.size() - bytes.size() % 8;
  for (std::size_t offset = 0; offset < full; offset += 8) {
    state.compress(read_le(bytes, offset, 8), compression_rounds);
  }
  // The last word holds the remaining bytes and, in its top byte, the length modulo 256.
  const std::uint64_t last =
      read_le(bytes, full, bytes.size() - full) | (std::uint64_t{bytes.size() & 0xff} << 56);
  state.compress(last, compression_rounds);
  state.v2 ^= 0xff;
  state.rounds(finalization_rounds);
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace quillory
