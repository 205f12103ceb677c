// The quality-analysis bitmap: its block, pixel setters, border erase,
// smoothing and write-back.
#include "recognition/iqa/iqa_bitmap.h"

#include <cstdlib>
#include <cstring>

#include "core/apilog.h"
#include "imaging/cpu_features.h"
#include "imaging/tiff/tiff_g4.h"
#include "platform/bit_count.h"
#include "platform/memory.h"

IQABitmap g_IQABitmap = {nullptr, 0, 0, 0, 200, 200, -1};

void IQAFreeBitmap() {
  std::free(g_IQABitmap.bits);
  g_IQABitmap.bits = nullptr;
}

bool IQAAllocateBitmap(int width, int height) {
  IQAFreeBitmap();
  const std::size_t rows = static_cast<std::size_t>(width / 8) * static_cast<std::size_t>(height);
  auto* block = static_cast<std::uint8_t*>(std::malloc(rows + kIQASlackBytes + kIQATailBytes));
  if (!block) return false;
  std::memset(block, 0, rows + kIQASlackBytes);
  g_IQABitmap.bits = block;
  g_IQABitmap.width = width;
  g_IQABitmap.height = height;
  g_IQABitmap.bytesPerRow = width / 8;
  return true;
}

namespace {

template <typename Word>
std::int64_t CountWith(const std::uint8_t* p, std::size_t n, Word count) {
  std::int64_t black = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, p + i, 8);
    black += count(v);
  }
  for (; i < n; ++i) black += count(std::uint64_t{p[i]});
  return black;
}

__attribute__((target("popcnt"))) std::int64_t CountPopcnt(const std::uint8_t* p, std::size_t n) {
  return CountWith(p, n, [](std::uint64_t v) { return __builtin_popcountll(v); });
}

}  // namespace

std::int64_t IQACountBlackPortable(const std::uint8_t* bytes, std::size_t count) {
  return CountWith(bytes, count, [](std::uint64_t v) { return funcBitCount(v); });
}

std::int64_t IQACountBlack(const std::uint8_t* bytes, std::size_t count) {
  return funcCpuHas(kCpuPopCount) ? CountPopcnt(bytes, count) : IQACountBlackPortable(bytes, count);
}

int IQAClearPixel(int row, int column) {
  if (g_IQABitmap.bits && IQAInside(column, row))
    g_IQABitmap.bits[static_cast<std::size_t>(row) * g_IQABitmap.bytesPerRow + (column >> 3)] &=
        static_cast<std::uint8_t>(~(0x80u >> (column & 7)));
  return 0;
}

int IQASetPixel(int row, int column) {
  if (g_IQABitmap.bits && IQAInside(column, row))
    g_IQABitmap.bits[static_cast<std::size_t>(row) * g_IQABitmap.bytesPerRow + (column >> 3)] |=
        static_cast<std::uint8_t>(0x80u >> (column & 7));
  return 0;
}

namespace {

constexpr int kBorderBytes = 5;     // 40 pixels at each side
constexpr int kBorderTopRows = 40;
constexpr int kBorderBottomRows = 24;
constexpr int kBorderMinimum = 100;

}  // namespace

int IQAEraseBorder(int sidesOnly) {
  IQABitmap& b = g_IQABitmap;
  if (!b.bits) return 1;
  // The size comes first: the side bands below are only apart, and inside
  // the row, from 100 pixels on.
  if (b.width < kBorderMinimum || b.height < kBorderMinimum) return 2;
  const std::size_t bpr = static_cast<std::size_t>(b.bytesPerRow);
  if (sidesOnly) {
    std::int64_t black = 0;
    for (int y = 0; y < b.height; ++y) {
      const std::uint8_t* row = b.bits + y * bpr;
      for (int k = 0; k < kBorderBytes; ++k)
        black += funcBitCount(row[k]) + funcBitCount(row[bpr - 1 - k]);
    }
    // Half the 80 side pixels of every row.
    if (black < static_cast<std::int64_t>(b.height) * 40) return 0;
  }
  for (int y = 0; y < b.height; ++y) {
    std::uint8_t* row = b.bits + y * bpr;
    if (!sidesOnly && (y < kBorderTopRows || y > b.height - kBorderBottomRows - 1)) {
      std::memset(row, 0, bpr);
    } else {
      std::memset(row, 0, kBorderBytes);
      std::memset(row + bpr - kBorderBytes, 0, kBorderBytes);
    }
  }
  return 0;
}

namespace {

inline int P(int x, int y) { return IQAGetPixel(y, x); }

// One pixel of the smoothing pass; neighbours outside the bitmap are white.
void SmoothPixel(int x, int y) {
  const int up = P(x, y - 1), down = P(x, y + 1), left = P(x - 1, y), right = P(x + 1, y);
  const int edges = up + down + left + right;
  int black = IQABlack(x, y);
  if (!black && edges >= 3) {
    IQASetPixel(y, x);
    black = 1;
  }
  if (!black) return;
  if (edges == 0) {
    IQAClearPixel(y, x);
    return;
  }
  // A one-pixel bump on the right of a solid area.
  if (P(x - 2, y - 1) && P(x - 1, y - 1) && P(x - 2, y) && left && P(x - 2, y + 1) && P(x - 1, y + 1) && !up &&
      !down && !P(x + 1, y - 1) && !right && !P(x + 1, y + 1)) {
    IQAClearPixel(y, x);
    return;
  }
  // On its left.
  if (P(x + 1, y - 1) && P(x + 2, y - 1) && right && P(x + 2, y) && P(x + 1, y + 1) && P(x + 2, y + 1) && !up &&
      !down && !P(x - 1, y - 1) && !left && !P(x - 1, y + 1)) {
    IQAClearPixel(y, x);
    return;
  }
  // On its top.
  if (P(x - 1, y + 1) && down && P(x + 1, y + 1) && P(x - 1, y + 2) && P(x, y + 2) && P(x + 1, y + 2) && !left &&
      !right && !P(x - 1, y - 1) && !up && !P(x + 1, y - 1)) {
    IQAClearPixel(y, x);
    return;
  }
  // On its bottom.
  if (P(x - 1, y - 1) && up && P(x + 1, y - 1) && P(x - 1, y - 2) && P(x, y - 2) && P(x + 1, y - 2) && !left &&
      !right && !P(x - 1, y + 1) && !down && !P(x + 1, y + 1)) {
    IQAClearPixel(y, x);
  }
}

}  // namespace

void IQASmoothBitmap() {
  const IQABitmap& b = g_IQABitmap;
  if (!b.bits) return;
  const std::size_t bpr = static_cast<std::size_t>(b.bytesPerRow);
  for (int y = 0; y < b.height; ++y) {
    const std::uint8_t* row = b.bits + y * bpr;
    const std::uint8_t* above = y > 0 ? row - bpr : nullptr;
    const std::uint8_t* below = y + 1 < b.height ? row + bpr : nullptr;
    for (std::size_t k = 0; k < bpr; ++k) {
      // Whole bytes that cannot change: white with white above and below
      // (no white pixel there has three black edge neighbours), or black
      // with all its edge neighbours black (a pixel changes only with a
      // white one). The reads see this pass's earlier changes, as the
      // pixel walk does.
      const unsigned a = above ? above[k] : 0, c = row[k], d = below ? below[k] : 0;
      if ((a | c | d) == 0) continue;
      if ((a & c & d) == 0xFF && k > 0 && k + 1 < bpr && (row[k - 1] & 1) && (row[k + 1] & 0x80)) continue;
      const int x0 = static_cast<int>(k * 8);
      for (int x = x0; x < x0 + 8; ++x) SmoothPixel(x, y);
    }
  }
}

int IQAWriteBack(RawImage* image, const char* tiffPath, int update, bool micrTag) {
  IQABitmap& b = g_IQABitmap;
  if (!b.bits) return 1;
  const std::size_t bytes = static_cast<std::size_t>(b.bytesPerRow) * static_cast<std::size_t>(b.height);
  if (image) {
    IQASmoothBitmap();
    // The loaders keep the bitmap within the 16-bit fields.
    image->width = static_cast<std::int16_t>(b.width);
    image->height = static_cast<std::int16_t>(b.height);
    image->bitsPerPixel = 1;
    image->dpi = static_cast<std::int16_t>(b.xResolution);
    std::memcpy(RawRows(image), b.bits, bytes);
  }
  if (update && tiffPath && tiffPath[0]) {
    IQASmoothBitmap();
    const int crc = funcCRC16(b.bits, static_cast<int>(bytes), 0);
    const G4Rows rows{b.bits, b.width, b.height, b.xResolution};
    std::size_t coded = 0;
    // A "MD:" name is memory, never a file of that name.
    const int result = plat::IsMemoryName(tiffPath) ? funcCompressRowsMemTIFF(tiffPath, rows, crc, &coded, micrTag)
                                                    : funcCompressRowsTIFF(tiffPath, rows, crc, &coded, micrTag);
    if (result == 1)
      b.compressedBytes = static_cast<std::int32_t>(coded);
    else
      funcTrace("IQAWriteBack(%s) Error %d", tiffPath, result);
  }
  IQAFreeBitmap();
  return 0;
}
