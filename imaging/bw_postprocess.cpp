// Post-processing passes over black-and-white conversion results.
//
// Rows are taken 64 pixels at a time as big-endian words (pixel 0 of the
// chunk in the high bit), so that neighbours are shifts of whole words.
#include "imaging/bw_postprocess.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/apilog.h"
#include "platform/bit_count.h"
#include "codecs/bilevel/bw_common.h"
#include "imaging/dark_bits.h"

namespace {

// The last density measured (black-level raise or density count).
int iDensityTotal = 0;
int iDensityBlack = 0;

constexpr int kRaiseStep = 16;
constexpr int kRaiseCeiling = 200;
constexpr int kRaiseSteps = 8;
constexpr int kRaiseInteriorFrom = 3;  // the step from which the interior is raised
constexpr int kInteriorLevelBelow = 48;
constexpr int kMargin = 50;            // width of the raised margins and height of the top band
constexpr int kDensityTop = 48;        // rows left out above the density count
constexpr int kDensityBottom = 32;     // and below it
constexpr int kDensityEdgeBytes = 6;   // bytes left out at each end of a counted row

struct Rows {
  std::uint8_t* bits;
  int rows;
  std::size_t rowBytes;
  int width;  // processing width, at most rowBytes x 8
  std::uint8_t* row(int i) const { return bits + static_cast<std::size_t>(i) * rowBytes; }
};

bool Take(const BWResultRows& r, Rows& out) {
  if (!r.bits || r.rows <= 0 || r.rowBytes <= 0) return false;
  out = {r.bits, r.rows, static_cast<std::size_t>(r.rowBytes),
         static_cast<int>(std::min<long long>(r.width, 8LL * r.rowBytes))};
  return true;
}

inline std::uint64_t FromBigEndian(std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// Eight bytes from `offset` as a big-endian word; bytes beyond the row read 0.
inline std::uint64_t Load(const std::uint8_t* row, std::size_t rowBytes, std::size_t offset) {
  std::uint64_t v = 0;
  if (offset + 8 <= rowBytes) {
    std::memcpy(&v, row + offset, 8);
    return FromBigEndian(v);
  }
  for (std::size_t i = offset; i < rowBytes; ++i) v |= static_cast<std::uint64_t>(row[i]) << (56 - 8 * (i - offset));
  return v;
}

inline void Store(std::uint8_t* row, std::size_t rowBytes, std::size_t offset, std::uint64_t v) {
  if (offset + 8 <= rowBytes) {
    v = FromBigEndian(v);
    std::memcpy(row + offset, &v, 8);
    return;
  }
  for (std::size_t i = offset; i < rowBytes; ++i) row[i] = static_cast<std::uint8_t>(v >> (56 - 8 * (i - offset)));
}

// The bits of pixels lo to hi (row pixel indices) inside the chunk that
// begins at pixel base.
inline std::uint64_t Span(int lo, int hi, int base) {
  lo = std::max(lo - base, 0);
  hi = std::min(hi - base, 63);
  if (lo > hi) return 0;
  return (~0ULL >> lo) & (~0ULL << (63 - hi));
}

inline bool Bit(const std::uint8_t* row, int b) { return (row[b >> 3] >> (7 - (b & 7))) & 1; }
inline void SetBit(std::uint8_t* row, int b) { row[b >> 3] |= static_cast<std::uint8_t>(0x80 >> (b & 7)); }
inline void ClearBit(std::uint8_t* row, int b) { row[b >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (b & 7))); }

long long CountBits(const std::uint8_t* p, std::size_t n) {
  long long c = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, p + i, 8);
    c += funcBitCount(v);
  }
  for (; i < n; ++i) c += funcBitCount(p[i]);
  return c;
}

int Percent(long long black, long long total) { return total > 0 ? static_cast<int>(black * 100 / total) : 0; }

// One 3 x 3 smoothing decision at (i, b) on the rows as they stand; true
// when the bit changed.
bool SmoothPixel(const Rows& r, int i, int b) {
  auto px = [&](int y, int x) { return Bit(r.row(y), x); };
  const int n4 = px(i - 1, b) + px(i, b - 1) + px(i, b + 1) + px(i + 1, b);
  std::uint8_t* row = r.row(i);
  if (!px(i, b)) {
    if (n4 < 3) return false;
    SetBit(row, b);
    return true;
  }
  if (n4 == 0) {
    ClearBit(row, b);
    return true;
  }
  auto column = [&](int x) { return px(i - 1, x) + px(i, x) + px(i + 1, x); };  // rows i - 1 to i + 1
  auto line = [&](int y) { return px(y, b - 1) + px(y, b) + px(y, b + 1); };     // columns b - 1 to b + 1
  const bool verticalClear = !px(i - 1, b) && !px(i + 1, b);
  const bool horizontalClear = !px(i, b - 1) && !px(i, b + 1);
  const bool spur = (verticalClear && column(b - 1) == 3 && column(b - 2) == 3 && column(b + 1) == 0) ||
                    (verticalClear && column(b + 1) == 3 && column(b + 2) == 3 && column(b - 1) == 0) ||
                    (horizontalClear && line(i + 1) == 3 && line(i + 2) == 3 && line(i - 1) == 0) ||
                    (horizontalClear && line(i - 1) == 3 && line(i - 2) == 3 && line(i + 1) == 0);
  if (!spur) return false;
  ClearBit(row, b);
  return true;
}

// Blackens the white bits of rows i0..i1, bits b0..b1, whose source pixel
// is at or below level, sixteen bits at a time.
void Blacken(const Rows& r, const std::uint8_t* gray, std::size_t stride, int i0, int i1, int b0, int b1, int level) {
  if (b0 > b1 || i0 > i1 || level < 0) return;
  level = std::min(level, 255);
  const DarkMarker mark(level);
  for (int i = i0; i <= i1; ++i) {
    std::uint8_t* row = r.row(i);
    // src[b] is the source pixel of bit b.
    const std::uint8_t* src = gray + static_cast<std::size_t>(i + 2) * stride - 2;
    auto merge = [&](int q, std::uint8_t dark) {
      const std::uint8_t add = static_cast<std::uint8_t>(dark & ~row[q]);
      if (!add) return;
      row[q] |= add;
      iDensityBlack += funcBitCount(add);
    };
    int b = b0;
    for (; b <= b1 && (b & 7); ++b)
      if (!Bit(row, b) && src[b] <= level) {
        SetBit(row, b);
        ++iDensityBlack;
      }
    for (; b + 15 <= b1; b += 16) {
      const DarkPair dark = mark(src + b);
      merge(b >> 3, dark.first);
      merge((b >> 3) + 1, dark.second);
    }
    for (; b + 7 <= b1; b += 8) merge(b >> 3, DarkByte(src + b, level));
    for (; b <= b1; ++b)
      if (!Bit(row, b) && src[b] <= level) {
        SetBit(row, b);
        ++iDensityBlack;
      }
  }
}

}  // namespace

namespace {

// Despeckles rows from to r.rows - 2; the row above `from` is the rows' own
// (finished) or, for a band, white.
void DespeckleRows(const Rows& r, int from, bool whiteAbove) {
  // A bit cleared here never has a cleared left neighbour (that neighbour's
  // right neighbour, this bit, is black), so each row is decided from its
  // own bits and the finished row above it, a word at a time.
  const std::size_t chunks = (r.rowBytes + 7) / 8;
  // Words k from 1 to inner - 1 lie within bits 1 to P - 2 whole.
  const std::size_t inner = r.width >= 65 ? static_cast<std::size_t>(r.width - 65) / 64 + 1 : 1;
  for (int i = from; i + 1 < r.rows; ++i) {
    std::uint8_t* row = r.row(i);
    const std::uint8_t* up = i == from && whiteAbove ? nullptr : r.row(i - 1);
    std::uint64_t prev = 0, cur = Load(row, r.rowBytes, 0);
    for (std::size_t k = 0; k < chunks; ++k) {
      const std::uint64_t next = Load(row, r.rowBytes, 8 * (k + 1));
      if (cur != 0) {
        const std::uint64_t left = (cur >> 1) | (prev << 63), right = (cur << 1) | (next >> 63);
        std::uint64_t lone = cur & ~left & ~right;
        if (up) lone &= ~Load(up, r.rowBytes, 8 * k);
        if (k == 0 || k >= inner) lone &= Span(1, r.width - 2, static_cast<int>(64 * k));
        if (lone) Store(row, r.rowBytes, 8 * k, cur & ~lone);
      }
      prev = cur;
      cur = next;
    }
  }
}

}  // namespace

void funcDespeckleBW(const BWResultRows& result) {
  Rows r;
  if (!Take(result, r) || r.rows < 3 || r.width < 3) return;
  DespeckleRows(r, 1, false);
}

void funcDespeckleBandBW(const BWResultRows& band) {
  Rows r;
  if (!Take(band, r) || r.rows < 2 || r.width < 3) return;
  DespeckleRows(r, 0, true);
}

int funcRaiseBlackLevelBW(const BWResultRows& result, const std::uint8_t* gray, std::size_t grayStride,
                          int blackLevel) {
  Rows r;
  if (!Take(result, r) || !gray) return blackLevel;
  const long long total = static_cast<long long>(r.rows) * static_cast<long long>(r.rowBytes) * 8;
  iDensityTotal = static_cast<int>(total);
  iDensityBlack = static_cast<int>(CountBits(r.bits, static_cast<std::size_t>(r.rows) * r.rowBytes));
  const int lastRow = r.rows - 3, lastBit = r.width - 3;
  int level = blackLevel;
  for (int k = 0; 32LL * iDensityBlack < total && level < kRaiseCeiling && k < kRaiseSteps; ++k) {
    funcTraceDetail("Density Low!! %8d, Total %8d, Percent %2d, BlackThreshold %d", iDensityTotal, iDensityBlack,
                    Percent(iDensityBlack, total), level);
    level += kRaiseStep;
    if (lastRow < 0 || lastBit < 2) continue;
    // The margins, each limited to the bits 2 to P - 3 of a narrow result.
    Blacken(r, gray, grayStride, 0, lastRow, 2, std::min(kMargin - 1, lastBit), level);
    Blacken(r, gray, grayStride, 0, lastRow, std::max(2, r.width - kMargin), lastBit, level);
    // The top band between them.
    const int bandFirst = kMargin, bandLast = r.width - kMargin - 1;
    Blacken(r, gray, grayStride, 0, std::min(kMargin - 1, lastRow), bandFirst, bandLast, level);
    if (k >= kRaiseInteriorFrom && 32LL * iDensityBlack < total)
      Blacken(r, gray, grayStride, kMargin, lastRow, bandFirst, bandLast, level - kInteriorLevelBelow);
  }
  return level;
}

void funcSmoothBW(const BWResultRows& result) {
  Rows r;
  if (!Take(result, r) || r.rows < 5 || r.width < 5) return;
  // Only a white bit with three or more black neighbours, or a black bit
  // with at most one, can change. Those are found a word at a time; a
  // change can make candidates only of the next two bits of its row.
  const std::size_t chunks = (r.rowBytes + 7) / 8;
  for (int i = 2; i + 2 < r.rows; ++i) {
    std::uint8_t* row = r.row(i);
    const std::uint8_t* up = r.row(i - 1);
    const std::uint8_t* down = r.row(i + 1);
    for (std::size_t k = 0; k < chunks; ++k) {
      const int base = static_cast<int>(64 * k);
      const std::uint64_t mask = Span(2, r.width - 3, base);
      if (!mask) continue;
      const std::uint64_t cur = Load(row, r.rowBytes, 8 * k);
      const std::uint64_t prev = k ? Load(row, r.rowBytes, 8 * (k - 1)) : 0;
      const std::uint64_t next = Load(row, r.rowBytes, 8 * (k + 1));
      const std::uint64_t a = Load(up, r.rowBytes, 8 * k), d = Load(down, r.rowBytes, 8 * k);
      const std::uint64_t b = (cur >> 1) | (prev << 63), c = (cur << 1) | (next >> 63);
      const std::uint64_t two = (a & b) | (c & d) | ((a | b) & (c | d));
      const std::uint64_t three = (a & b & (c | d)) | (c & d & (a | b));
      std::uint64_t todo = mask & ((~cur & three) | (cur & ~two));
      while (todo) {
        const int z = std::countl_zero(todo);
        todo &= ~(0x8000000000000000ULL >> z);
        if (SmoothPixel(r, i, base + z)) todo |= (0x6000000000000000ULL >> z) & mask;
      }
    }
  }
}

void funcCountDensityBW(const BWResultRows& result) {
  iDensityTotal = 0;
  iDensityBlack = 0;
  Rows r;
  if (!Take(result, r)) return;
  const long long perRow = static_cast<long long>(r.rowBytes) * 8 - 2 * 8 * kDensityEdgeBytes;
  long long total = 0, black = 0;
  for (int i = kDensityTop; i < r.rows - kDensityBottom; ++i) {
    total += perRow;
    if (r.rowBytes > 2 * static_cast<std::size_t>(kDensityEdgeBytes))
      black += CountBits(r.row(i) + kDensityEdgeBytes, r.rowBytes - 2 * kDensityEdgeBytes);
  }
  iDensityTotal = static_cast<int>(total);
  iDensityBlack = static_cast<int>(black);
  if (total > 0)
    funcTrace("Density On %8d, Total %8d, Percent %2d", iDensityTotal, iDensityBlack, Percent(black, total));
}

int funcGetEdgeDetectDensity(int* black, int* total) {
  if (black) *black = iDensityBlack;
  if (total) *total = iDensityTotal;
  return Percent(iDensityBlack, iDensityTotal);
}
