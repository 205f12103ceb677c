// Colour raw images to gray or black and white.
#include "imaging/gray_convert.h"

#include "core/status_codes.h"

int funcConvColorImageToGray(const RawImage* source, RawImage* target, int depth, int threshold) {
  if (!source || !target || source->bitsPerPixel != 24) return kStatusBadParameter;
  if (depth != 8 && depth != 4 && depth != 1) return kStatusBadParameter;
  // The header is read whole before the target's is written: they may be
  // the same record. Every target byte is written only after the source
  // pixels it is made of were read, and never ahead of them.
  const RawImage head = *source;
  *target = head;
  target->bitsPerPixel = static_cast<std::int16_t>(depth);
  const int w = head.width, h = head.height;
  if (w <= 0 || h <= 0) return 1;
  const std::uint8_t* in = RawRows(source);
  std::uint8_t* out = RawRows(target);
  const std::size_t outRow = RawRowBytes(w, depth);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* s = in + static_cast<std::size_t>(y) * 3 * static_cast<std::size_t>(w);
    std::uint8_t* d = out + static_cast<std::size_t>(y) * outRow;
    if (depth == 8) {
      for (int x = 0; x < w; ++x, s += 3) d[x] = LumaGray(s[0], s[1], s[2]);
    } else if (depth == 4) {
      int x = 0;
      for (; x + 1 < w; x += 2, s += 6) {
        const std::uint8_t left = LumaGray(s[0], s[1], s[2]), right = LumaGray(s[3], s[4], s[5]);
        d[x / 2] = static_cast<std::uint8_t>((left & 0xF0) | (right >> 4));
      }
      if (x < w) d[x / 2] = static_cast<std::uint8_t>(LumaGray(s[0], s[1], s[2]) & 0xF0);
    } else {
      for (int x = 0; x < w; x += 8) {
        std::uint8_t byte = 0;
        const int n = w - x < 8 ? w - x : 8;
        for (int k = 0; k < n; ++k, s += 3)
          if (LumaGray(s[0], s[1], s[2]) < threshold) byte |= static_cast<std::uint8_t>(0x80 >> k);
        d[x / 8] = byte;
      }
    }
  }
  return 1;
}
