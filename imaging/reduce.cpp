// Resolution reduction of gray and colour raw images.
#include "imaging/reduce.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/apilog.h"
#include "core/status_codes.h"

namespace {

// The indices kept of every Period rows and columns.
template <int Period, int... Kept>
struct Pattern {
  static constexpr int period = Period;
  static constexpr int count = sizeof...(Kept);
  static constexpr int kept[count] = {Kept...};
  // Kept indices below n.
  static constexpr int Below(int n) {
    int c = (n / Period) * count;
    for (int k : kept) c += k < n % Period;
    return c;
  }
  static constexpr bool Keeps(int i) {
    for (int k : kept)
      if (k == i % Period) return true;
    return false;
  }
};

using Keep3of5 = Pattern<5, 0, 2, 4>;
using Keep4of5 = Pattern<5, 0, 1, 3, 4>;
using Keep2of5 = Pattern<5, 0, 2>;
using Keep1of3 = Pattern<3, 0>;
using Keep1of2 = Pattern<2, 0>;

// How a reducer is called: what it takes and what it logs.
struct Rule {
  const char* logName;  // nullptr: no log line
  int sourceDpi;        // 0: any
  bool takes24;
  bool evenFor4;        // a 4-bit target of odd width gets a column more
};

// The null test, the log line, then the depth and dpi tests.
bool Admit(const RawImage* source, const RawImage* target, const Rule& rule) {
  if (!source || !target) return false;
  if (rule.logName) funcTrace("%s %d by %d by %d", rule.logName, source->width, source->height, source->bitsPerPixel);
  const int bits = source->bitsPerPixel;
  if (bits != 4 && bits != 8 && !(bits == 24 && rule.takes24)) return false;
  if (rule.sourceDpi != 0 && source->dpi != rule.sourceDpi) return false;
  return true;
}

inline int Nibble(const std::uint8_t* row, int x) { return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4; }

// One kept row, pixels of the kept columns in order, then `extra` copies of
// the row's last pixel.
template <class P>
void KeepColumns(const std::uint8_t* s, std::uint8_t* d, int w, int bits, int extra) {
  const int full = w / P::period;
  if (bits == 8) {
    for (int b = 0; b < full; ++b, s += P::period)
      for (int k = 0; k < P::count; ++k) *d++ = s[P::kept[k]];
    for (int k = 0; k < P::count; ++k)
      if (full * P::period + P::kept[k] < w) *d++ = s[P::kept[k]];
    for (int e = 0; e < extra; ++e) *d++ = s[w - 1 - full * P::period];
  } else if (bits == 24) {
    // A target pixel never lies behind its source pixel: copy through a
    // temporary so an in-place call reads before it writes.
    for (int b = 0; b < full; ++b, s += 3 * P::period)
      for (int k = 0; k < P::count; ++k, d += 3) {
        std::uint8_t px[3];
        std::memcpy(px, s + 3 * P::kept[k], 3);
        std::memcpy(d, px, 3);
      }
    for (int k = 0; k < P::count; ++k)
      if (full * P::period + P::kept[k] < w) {
        std::uint8_t px[3];
        std::memcpy(px, s + 3 * P::kept[k], 3);
        std::memcpy(d, px, 3);
        d += 3;
      }
  } else {
    // Pixels in pairs: a target byte is written once both of its pixels
    // have been read.
    int n = 0, high = 0;
    auto put = [&](int v) {
      if (n & 1) d[n >> 1] = static_cast<std::uint8_t>((high << 4) | v);
      else high = v;
      ++n;
    };
    for (int b = 0; b < full; ++b)
      for (int k = 0; k < P::count; ++k) put(Nibble(s, b * P::period + P::kept[k]));
    for (int k = 0; k < P::count; ++k)
      if (full * P::period + P::kept[k] < w) put(Nibble(s, full * P::period + P::kept[k]));
    for (int e = 0; e < extra; ++e) put(Nibble(s, w - 1));
    if (n & 1) d[n >> 1] = static_cast<std::uint8_t>(high << 4);
  }
}

// Writes the target header (the new size and dpi, the source's depth), then
// hands every kept source row and its target row to makeRow(source row,
// target row, source width, target width, depth). The header is read whole
// first: the target may be the source.
template <class KeepRow, class MakeRow>
int ReduceRows(const RawImage* source, RawImage* target, int targetWidth, int targetHeight, int targetDpi,
               KeepRow keepRow, MakeRow makeRow) {
  const RawImage head = *source;
  const int w = std::max<int>(head.width, 0), h = std::max<int>(head.height, 0), bits = head.bitsPerPixel;
  RawImage out = head;
  out.width = static_cast<std::int16_t>(targetWidth);
  out.height = static_cast<std::int16_t>(targetHeight);
  out.dpi = static_cast<std::int16_t>(targetDpi);
  *target = out;
  if (w == 0) return 1;
  const std::size_t sRow = RawRowBytes(w, bits), tRow = RawRowBytes(targetWidth, bits);
  const std::uint8_t* in = RawRows(source);
  std::uint8_t* rows = RawRows(target);
  std::size_t k = 0;
  for (int r = 0; r < h; ++r)
    if (keepRow(r)) makeRow(in + static_cast<std::size_t>(r) * sRow, rows + tRow * k++, w, targetWidth, bits);
  return 1;
}

// A side of the source; 0 when the header holds a negative one.
inline int NonNegative(int n) { return n > 0 ? n : 0; }

template <class P>
int ReduceByIndex(const RawImage* source, RawImage* target, const Rule& rule, int targetDpi) {
  if (!Admit(source, target, rule)) return kStatusInvalid;
  int tw = P::Below(NonNegative(source->width));
  const int extra = rule.evenFor4 && source->bitsPerPixel == 4 && (tw & 1) ? 1 : 0;
  return ReduceRows(source, target, tw + extra, P::Below(NonNegative(source->height)), targetDpi, P::Keeps,
                    [extra](const std::uint8_t* s, std::uint8_t* d, int w, int, int bits) {
                      KeepColumns<P>(s, d, w, bits, extra);
                    });
}

// (3a + b) / 4 and (b + 3c) / 4 of every three pixels, the last pixel
// standing in for those beyond the row.
void BlendColumns(const std::uint8_t* s, std::uint8_t* d, int w, int tw, int bits) {
  const int full = std::min(w / 3, tw / 2);
  if (bits == 8) {
    for (int g = 0; g < full; ++g, s += 3, d += 2) {
      const int a = s[0], b = s[1], c = s[2];
      d[0] = static_cast<std::uint8_t>((3 * a + b) / 4);
      d[1] = static_cast<std::uint8_t>((b + 3 * c) / 4);
    }
    const int base = 3 * full, last = w - 1 - base;
    for (int t = 2 * full; t < tw; ++t, ++d) {
      const int i = 3 * (t / 2) - base;  // the group's first pixel, relative
      auto at = [&](int j) { return static_cast<int>(s[std::min(j, last)]); };
      *d = static_cast<std::uint8_t>((t & 1) ? (at(i + 1) + 3 * at(i + 2)) / 4 : (3 * at(i) + at(i + 1)) / 4);
    }
    return;
  }
  // 4-bit: target byte m is group m (pixels 3m to 3m + 2).
  auto at = [&](int x) { return Nibble(s, std::min(x, w - 1)); };
  for (int m = 0; 2 * m < tw; ++m) {
    const int a = at(3 * m), b = at(3 * m + 1), c = at(3 * m + 2);
    const int high = (3 * a + b) / 4;
    const int low = 2 * m + 1 < tw ? (b + 3 * c) / 4 : 0;
    d[m] = static_cast<std::uint8_t>((high << 4) | low);
  }
}

}  // namespace

int funcImage200To120(const RawImage* source, RawImage* target) {
  return ReduceByIndex<Keep3of5>(source, target, {"funcImage200To120", 200, false, false}, 120);
}

int funcImage300To240(const RawImage* source, RawImage* target) {
  return ReduceByIndex<Keep4of5>(source, target, {"funcImage300To240", 300, true, false}, 240);
}

int funcImage300To100(const RawImage* source, RawImage* target) {
  return ReduceByIndex<Keep1of3>(source, target, {nullptr, 300, true, true}, 100);
}

int funcImage300To120(const RawImage* source, RawImage* target) {
  return ReduceByIndex<Keep2of5>(source, target, {nullptr, 300, true, true}, 120);
}

int funcImage200To100(const RawImage* source, RawImage* target) {
  if (!source || !target) return kStatusInvalid;
  return ReduceByIndex<Keep1of2>(source, target, {"funcImage200To100", 0, false, false}, source->dpi / 2);
}

int funcImage300To200(const RawImage* source, RawImage* target) {
  if (!Admit(source, target, {"funcImage300To200", 300, false, true})) return kStatusInvalid;
  int tw = (2 * NonNegative(source->width) + 2) / 3;
  if (source->bitsPerPixel == 4 && (tw & 1)) ++tw;
  return ReduceRows(source, target, tw, (2 * NonNegative(source->height) + 2) / 3, 200,
                    [](int r) { return r % 3 != 2; }, BlendColumns);
}
