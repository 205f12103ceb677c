// The T.4 run-length code words and the lookup tables built from them.
// Internal to the 1-bit codec.
#pragma once
#include <cstdint>

namespace bwcodes {

struct Code {
  std::uint16_t bits;   // the code word, right aligned
  std::uint8_t length;  // its length in bits
};

// Terminating codes 0..63, then make-up codes 64, 128 ... 2560 at index
// 63 + run / 64 (the extended make-up codes 1792..2560 are shared).
extern const Code kWhite[104];
extern const Code kBlack[104];

// Decoding: indexed by the next 13 bits of the stream. `run` is the run
// length (0..63 terminating, 64..2560 make-up) or -1 for an invalid code
// (EOL included); `length` the bits the code takes.
struct Entry {
  std::int16_t run;
  std::uint8_t length;
};
extern const Entry* const kWhiteLookup;  // 8192 entries
extern const Entry* const kBlackLookup;  // 8192 entries

// The two runs of a horizontal mode in one lookup, indexed by the next
// kPairBits bits: first the run of the colour the table starts with,
// then one of the other colour, both terminating codes. `length` is the
// bits both codes take, 0 where they do not fit (or a code is a make-up
// code, or invalid): those runs are decoded one at a time.
constexpr int kPairBits = 10;
struct Pair {
  std::uint8_t run1, run2, length, unused;
};
extern const Pair* const kWhiteBlackPairs;  // white run, then black
extern const Pair* const kBlackWhitePairs;  // black run, then white

}  // namespace bwcodes
