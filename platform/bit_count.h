// The number of set bits of a word, in plain arithmetic: the compiler's
// population count calls a library routine unless the build targets a
// processor with the instruction, which the library does not assume.
#pragma once
#include <cstdint>

constexpr int funcBitCount(std::uint64_t v) {
  v -= (v >> 1) & 0x5555555555555555ULL;
  v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((v * 0x0101010101010101ULL) >> 56);
}
static_assert(funcBitCount(0) == 0 && funcBitCount(0xA5) == 4 && funcBitCount(~0ULL) == 64);
