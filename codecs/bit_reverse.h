// The bit order of a byte turned round, for data stored least significant
// bit first (TIFF FillOrder 2): the 1-bit codec's strips and bands, the
// multi-format reader's strips.
#pragma once
#include <cstddef>
#include <cstdint>

struct BitReverseTable {
  std::uint8_t t[256];
  constexpr BitReverseTable() : t{} {
    for (unsigned v = 0; v < 256; ++v) {
      unsigned r = 0;
      for (int i = 0; i < 8; ++i) r |= ((v >> i) & 1u) << (7 - i);
      t[v] = static_cast<std::uint8_t>(r);
    }
  }
};
inline constexpr BitReverseTable kBitReverse{};

// Reverses the bit order of every byte of `p` in place.
inline void funcReverseBits(std::uint8_t* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) p[i] = kBitReverse.t[p[i]];
}
