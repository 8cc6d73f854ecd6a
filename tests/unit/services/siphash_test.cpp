#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/shortcut/siphash.hpp"

namespace quillory::testing {
namespace {

// Bytes 0, 1, 2, ... (modulo 256), the message shape of the published vectors.
std::string counting_bytes(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i % 256);
  return bytes;
}

struct Vector {
  std::size_t length;
  std::uint64_t expected;
};

// The reference implementation's SipHash-2-4 vectors, key 00 01 .. 0f; the 15-byte message
// is the worked example of the SipHash paper.
TEST(SipHash, PublishedSipHash24Vectors) {
  const SipHashKey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
  const std::vector<Vector> vectors = {
      {0, 0x726fdb47dd0e0e31ULL}, {1, 0x74f839c593dc67fdULL},  {2, 0x0d6c8009d9a94f5aULL},
      {3, 0x85676696d7fb7e2dULL}, {15, 0xa129ca6149be45e5ULL},
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(siphash(counting_bytes(v.length), key, 2, 4), v.expected) << v.length;
  }
}

// SipHash-1-3 with zero keys, computed independently with CPython 3.11's bytes hash
// (siphash13) under PYTHONHASHSEED=0, which zeroes its key. Lengths around the 8-byte words.
TEST(SipHash, SipHash13WithZeroKeys) {
  const std::vector<Vector> vectors = {
      {1, 0x68a914128e01e473ULL},   {7, 0x2f098ab0c751325aULL},   {8, 0xead411e67ebe2eeaULL},
      {9, 0x75927f9d95124362ULL},   {15, 0xf30eb725bb91c9eaULL},  {16, 0x8972188433a5c5b7ULL},
      {17, 0x4883c49a2c009c1dULL},  {63, 0x385d3e39e5f37359ULL},  {64, 0x75e05fd5bbc870c6ULL},
      {255, 0x5dc1f93ea135eb43ULL}, {256, 0x31ae646afba70308ULL},
  };
  for (const auto& v : vectors)
    EXPECT_EQ(siphash13(counting_bytes(v.length)), v.expected) << v.length;
  EXPECT_EQ(siphash13("CTRL+A"), 0xbcfef13a429c4ecdULL);
  EXPECT_EQ(siphash13("abcdefghijklmnop"), 0x94f60d3d29e6a312ULL);
}

}  // namespace
}  // namespace quillory::testing
