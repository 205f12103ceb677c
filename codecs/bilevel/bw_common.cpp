// Byte helpers and the bitmap-row to change-list conversion.
#include "codecs/bilevel/bw_common.h"

#include <cstring>

namespace {

inline std::uint64_t loadBig64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) v = __builtin_bswap64(v);
  return v;
}

}  // namespace

void BWInvertBytes(void* buffer, std::size_t count) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  for (std::size_t i = 0; i < count; ++i) p[i] = static_cast<std::uint8_t>(~p[i]);
}

void BWReverseBits(void* buffer, std::size_t count) {
  funcReverseBits(static_cast<std::uint8_t*>(buffer), count);
}

void BWRowToChanges(const std::uint8_t* row, BWChangeList list, int width) {
  // Sixty-four pixels a word, leftmost in the high bit; a change is a
  // pixel that differs from the one before it (white before the first).
  const int nbytes = (width + 7) / 8;
  int n = 0;
  std::uint64_t before = 0;   // the last pixel of the previous word, in bit 63
  for (int byte = 0; byte < nbytes; byte += 8) {
    std::uint64_t w;
    if (byte + 8 <= nbytes) {
      w = loadBig64(row + byte);
    } else {
      std::uint8_t tail[8] = {};
      std::memcpy(tail, row + byte, static_cast<std::size_t>(nbytes - byte));
      w = loadBig64(tail);
    }
    std::uint64_t changes = w ^ ((w >> 1) | before);
    before = w << 63;
    const int base = byte * 8;
    while (changes) {
      const int p = base + __builtin_clzll(changes);
      if (p >= width) break;   // the padding of the last byte
      list[n++] = p;
      changes &= ~(std::uint64_t{1} << 63 >> (p - base));
    }
  }
  for (int i = 0; i < 5; ++i) list[n + i] = width;
}

void BWResetChanges(BWChangeList list, int width, int copies) {
  list[-2] = 0;
  list[-1] = 0;
  for (int i = 0; i < copies; ++i) list[i] = width;
}

void BWInvertChanges(const std::int32_t* list, int width, BWChangeList out) {
  int k = 0, n = 0;
  // A row that starts black starts white turned round, and the other way.
  if (list[0] == 0)
    k = 1;
  else
    out[n++] = 0;
  for (; list[k] < width; ++k) out[n++] = list[k];
  for (int i = 0; i < 6; ++i) out[n++] = width;
}
