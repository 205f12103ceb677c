// Skew of the document's bottom edge, and the search for the document's
// printed lines that confirms or dismisses it.
#include <cstdlib>

#include "core/apilog.h"
#include "recognition/iqa/iqa_bitmap.h"
#include "recognition/iqa/iqa_geometry.h"
#include "recognition/iqa/iqa_trace.h"

IQALineTable g_IQALineTable = {};

// ceil(10 x atan(i / 256) in degrees).
const std::uint16_t IQASkewAngleTable[256] = {
    0, 3, 5, 7, 9, 12, 14, 16, 18, 21, 23, 25, 27, 30, 32, 34,
    36, 38, 41, 43, 45, 47, 50, 52, 54, 56, 58, 61, 63, 65, 67, 70,
    72, 74, 76, 78, 81, 83, 85, 87, 89, 91, 94, 96, 98, 100, 102, 105,
    107, 109, 111, 113, 115, 117, 120, 122, 124, 126, 128, 130, 132, 135, 137, 139,
    141, 143, 145, 147, 149, 151, 153, 156, 158, 160, 162, 164, 166, 168, 170, 172,
    174, 176, 178, 180, 182, 184, 186, 188, 190, 192, 194, 196, 198, 200, 202, 204,
    206, 208, 210, 212, 214, 216, 218, 220, 222, 224, 225, 227, 229, 231, 233, 235,
    237, 239, 241, 242, 244, 246, 248, 250, 252, 253, 255, 257, 259, 261, 263, 264,
    266, 268, 270, 271, 273, 275, 277, 279, 280, 282, 284, 286, 287, 289, 291, 292,
    294, 296, 297, 299, 301, 303, 304, 306, 307, 309, 311, 312, 314, 316, 317, 319,
    321, 322, 324, 325, 327, 329, 330, 332, 333, 335, 336, 338, 339, 341, 343, 344,
    346, 347, 349, 350, 352, 353, 355, 356, 358, 359, 361, 362, 363, 365, 366, 368,
    369, 371, 372, 373, 375, 376, 378, 379, 380, 382, 383, 385, 386, 387, 389, 390,
    391, 393, 394, 395, 397, 398, 399, 401, 402, 403, 405, 406, 407, 409, 410, 411,
    412, 414, 415, 416, 417, 419, 420, 421, 422, 424, 425, 426, 427, 428, 430, 431,
    432, 433, 434, 436, 437, 438, 439, 440, 441, 443, 444, 445, 446, 447, 448, 449,
};

namespace {

constexpr int kSkewLeast = 16;    // edges that differ less are straight
constexpr int kSkewEdgeJump = 64;

// A probe byte of row y is open where its four left pixels are not all
// black; a byte outside the row reads white.
bool Open(int y, int byte) {
  const IQABitmap& b = g_IQABitmap;
  if (byte < 0 || byte >= b.bytesPerRow) return true;
  return (b.bits[static_cast<std::size_t>(y) * b.bytesPerRow + byte] & 0xF0) != 0xF0;
}

}  // namespace

int VerifySkew(int* slopeIndex) {
  funcTrace("VerifySkew");
  int unused = 0;
  if (!slopeIndex) slopeIndex = &unused;
  *slopeIndex = 0;
  const IQABitmap& b = g_IQABitmap;
  // Pixels 64 to 67, the middle byte, and pixels width - 64 to width - 61.
  const int probes[3] = {8, b.bytesPerRow / 2, b.bytesPerRow - 8};
  int edges[3] = {-1, -1, -1};
  int found = 0;
  // From the bottom up: the first open row at a probe lies just above the
  // black band under the document there.
  for (int y = b.height - 8; y > 64 && found < 3; --y) {
    for (int p = 0; p < 3; ++p) {
      if (edges[p] < 0 && Open(y, probes[p])) {
        edges[p] = y + 1;
        ++found;
      }
    }
  }
  const int dL = b.height - edges[0], dM = b.height - edges[1], dR = b.height - edges[2];
  funcTraceDetail("IQA Skew %d,%d,%d", dL, dM, dR);
  if (std::abs(dL) < kSkewLeast && std::abs(dM) < kSkewLeast && std::abs(dR) < kSkewLeast) return 0;
  const int across = std::abs(edges[0] - edges[2]);
  if (b.width > 200) {
    const int index = static_cast<int>(static_cast<std::int64_t>(across) * 256 / (b.width - 128));
    *slopeIndex = index > 255 ? 255 : index;
  }
  if (std::abs(dL) > kSkewEdgeJump && edges[0] > 100) return dL;
  if (std::abs(dR) > kSkewEdgeJump && edges[2] > 100) return dR;
  return across > kSkewLeast ? across : 0;
}

int IQAFindShortLines(int skew) {
  IQALineTable& t = g_IQALineTable;
  if (t.count != 0) return skew;
  funcTrace("IQAFindShortLines");
  t.count = 0;
  const IQABitmap& b = g_IQABitmap;
  const int inch = b.xResolution;
  // The loaders keep the resolution usable; a step of 0 would never end.
  if (inch < 2) return skew;
  for (int x = inch; x < b.width - inch / 2; x += inch / 2) {
    for (int y = 64; y < b.height - 64 && t.count < kIQALineCapacity;) {
      if (!IQABlack(x, y)) {
        ++y;
        continue;
      }
      int xl = x, yl = y, xr = x, yr = y;
      IQATrace<false>(&xl, &yl, -1, 4);
      IQATrace<false>(&xr, &yr, +1, 4);
      if (xr - xl >= inch && (skew != 0 || std::abs(yr - yl) < 16)) {
        const IQALine s{xl, yl, xr, yr};
        if (!IQAMergeLine(t.lines, t.count, s)) t.lines[t.count++] = s;
        y += 35;
      } else {
        y += 3;
      }
    }
  }
  int level = 0;
  for (int i = 0; i < t.count; ++i) {
    const IQALine& l = t.lines[i];
    if (std::abs(l.yStart - l.yEnd) <= (l.xEnd - l.xStart) * 4 / inch) ++level;
  }
  return level >= 3 ? 0 : skew;
}
