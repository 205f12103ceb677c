// Fixed-threshold gray to black-and-white conversion.
#include "imaging/gray_threshold.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/status_codes.h"
#include "imaging/byte_luma.h"
#include "imaging/dark_bits.h"
#include "imaging/red_filter.h"

namespace {

// Turns 4-, 8- and 24-bit images into 1-bit ones by comparing each pixel with a fixed level. The
// size-checked entry point does the work: it validates, runs the red filter on the source, writes
// the result header, then packs row by row with a routine chosen by depth. The other entry point
// only works out a capacity and calls it.
bool DepthTaken(int bits) { return bits == 4 || bits == 8 || bits == 24; }

// Two bits (left pixel high) for each byte of a 4-bit row.
std::array<std::uint8_t, 256> NibblePairs(int level) {
  std::array<std::uint8_t, 256> t{};
  // At level 100 nibble 6 counts as 96 and is dark, nibble 7 as 112 and is not, so byte 0x67 gives
  // binary 10.
  for (int b = 0; b < 256; ++b)
    t[static_cast<std::size_t>(b)] =
        static_cast<std::uint8_t>(((b >> 4) * 16 <= level) << 1 | ((b & 15) * 16 <= level));
  return t;
}

void Row4(const std::uint8_t* src, int w, const std::array<std::uint8_t, 256>& pairs, std::uint8_t* out) {
  const int fullBytes = w / 2;   // bytes holding two pixels
  int i = 0;
  for (; i + 4 <= fullBytes; i += 4)
    out[i / 4] = static_cast<std::uint8_t>(pairs[src[i]] << 6 | pairs[src[i + 1]] << 4 | pairs[src[i + 2]] << 2 |
                                           pairs[src[i + 3]]);
  // An even width that is a multiple of 8 is finished here; going on would write a byte past the
  // row.
  if (i * 2 >= w) return;
  // The last pixels: the pairs left, then an odd pixel's high nibble.
  std::uint8_t m = 0;
  int shift = 6;
  for (; i < fullBytes; ++i, shift -= 2) m |= static_cast<std::uint8_t>(pairs[src[i]] << shift);
  // With w = 11, five full bytes leave one pair in bits 7 and 6; shift is then 4, and the odd
  // pixel lands in bit 5 of out[1].
  if (w & 1) m |= static_cast<std::uint8_t>((pairs[src[i]] >> 1) << (shift + 1));
  out[(w / 2) / 4] = m;
}

void Row24(const std::uint8_t* src, int w, int level, std::uint8_t* out) {
  for (int x = 0; x < w; x += 8) {
    std::uint8_t m = 0;
    const int n = w - x < 8 ? w - x : 8;
    for (int k = 0; k < n; ++k, src += 3)
      m |= static_cast<std::uint8_t>((ByteLumaGray(src[0], src[1], src[2]) <= level) << (7 - k));
    out[x / 8] = m;
  }
}

}  // namespace

std::size_t funcThresholdResultBytes(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  return kRawImageHeader + RawRowBytes(width, 1) * static_cast<std::size_t>(height);
}

int funcConvGrayImageThresholdBW(RawImage* image, int level, int redFilter, RawImage* result) {
  // The header size is the floor, so that a size without pixels still gets its result header
  // before the -552.
  const std::size_t capacity =
      image && result ? std::max<std::size_t>(kRawImageHeader, funcThresholdResultBytes(image->width, image->height))
                      : 0;
  return funcConvGrayImageThresholdBW(image, level, redFilter, result, capacity);
}

int funcConvGrayImageThresholdBW(RawImage* image, int level, int redFilter, RawImage* result,
                                 std::size_t resultCapacity) {
  if (!image || !result || resultCapacity < kRawImageHeader) return kStatusInvalid;
  const int w = image->width, h = image->height, bits = image->bitsPerPixel;
  const std::size_t need = funcThresholdResultBytes(w, h);
  // This has to come before the red filter, which changes the source image: a result that does not
  // fit must leave both images untouched.
  if (DepthTaken(bits) && need > resultCapacity) return kStatusInvalid;
  funcThresholdRedFilter(image, redFilter);
  *result = RawImage{image->width, image->height, 1, image->dpi};
  // For an untaken depth the capacity was checked only for the header, so nothing may be written
  // beyond it.
  if (!DepthTaken(bits) || need == 0) return kStatusInvalid;
  const std::size_t inRow = RawRowBytes(w, bits), outRow = RawRowBytes(w, 1);
  const auto pairs = bits == 4 ? NibblePairs(level) : std::array<std::uint8_t, 256>{};
  const std::uint8_t* src = RawRows(image);
  std::uint8_t* out = RawRows(result);
  for (int y = 0; y < h; ++y, src += inRow, out += outRow) {
    if (bits == 8) PackDarkRow(src, w, level, out);
    else if (bits == 4) Row4(src, w, pairs, out);
    else Row24(src, w, level, out);
  }
  return 0;
}
