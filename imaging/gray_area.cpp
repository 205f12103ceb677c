// Adaptive area gray to black-and-white conversion.
#include "imaging/gray_area.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/bw_postprocess.h"
#include "imaging/dark_bits.h"
#include "imaging/gray_bw_shared.h"
#include "imaging/histogram.h"
#include "imaging/tiff/tiff_g4.h"

namespace {

// Gray pixels become packed 1-bit rows in two zones: the upper rows are judged against levels from
// the histogram and a running background, the bottom rows against a fixed threshold. The rows are
// built in the caller's result or in a temporary block, smoothed on request, and then either given
// a raw image header or handed on with their CRC to be written to the target.
constexpr int kFixedRows = 90;        // the bottom rows, thresholded at a fixed level
constexpr int kFixedBlackBelow = 64;
constexpr int kLighterThanGround = 32;
constexpr int kAccumulatorShift = 5;  // the accumulator holds 32 x the background level

struct Levels {
  int min, max, mid;
};

// Finds the dark bin with a sixteenth of the pixel total and the light bin with a fifth, then
// scales bins by 16 to gray levels. The light search gets the dark bin before it is lowered by
// one. With i = 3 and m = 12, i drops to 2, giving min 32, max 192 and mid 112.
Levels SelectLevels(const RawImage* image) {
  int h[kHistogramBins];
  funcGetHistogram(image, kHistogramBelowDarkTop, h);
  const long n = funcHistogramTotal(h);
  int i = funcHistogramFromDark(h, n / 16, 14).bin;
  const int m = funcHistogramFromLight(h, n / 5, i).bin;
  if (i > 0) --i;
  const Levels l{16 * i, 16 * m, (16 * i + 16 * m) / 2};
  funcTraceDetail("Min %d, Max %d, Ave %d", l.min, l.max, l.mid);
  return l;
}

// The adaptive rows: the background accumulator runs on through them in
// raster order; only whole bytes of each row are kept.
void AdaptiveRows(const RawImage* image, int rows, const Levels& l, std::uint8_t* out, std::size_t outRow) {
  const int w = image->width;
  const int whole = w / 8;
  // Below mid (every value when the two levels meet) is the dark side.
  const int darkBelow = l.min == l.max ? 256 : l.mid;
  // Starting at mid makes the first pixel's background equal to the midpoint; the value is not
  // reset between rows.
  std::int32_t a = l.mid << kAccumulatorShift;
  const std::uint8_t* src = RawRows(image);
  for (int r = 0; r < rows; ++r, src += w, out += outRow) {
    int x = 0;
    for (int k = 0; k < whole; ++k) {
      unsigned byte = 0;
      for (int e = x + 8; x < e; ++x) {
        const int v = src[x];
        const int ground = a >> kAccumulatorShift;
        byte = byte << 1 | (v < darkBelow && v < ground + kLighterThanGround);
        // Moves the background by 1/32 of the difference, after the pixel has been judged against
        // the old value. With a = 3200 the ground is 100; a pixel of 164 makes a 3264 and the
        // ground 102. For byte input the ground stays within 0 to 255.
        a += v - ground;
      }
      out[k] = static_cast<std::uint8_t>(byte);
    }
    // The leftover pixels yield no output bits but still feed the background, so the next row
    // starts from an estimate that includes them.
    for (; x < w; ++x) a += src[x] - (a >> kAccumulatorShift);
  }
}

}  // namespace

std::size_t funcConvGrayAreaResultBytes(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  return kRawImageHeader + RawRowBytes(width, 1) * static_cast<std::size_t>(height);
}

int funcConvGrayArea(const RawImage* image, const char* target, RawImage* result, int options,
                     const GrayBWSettings& settings) {
  // The capacity is assumed to be exactly what the image needs, so the size check in the other
  // overload passes and the caller must really provide that room.
  const std::size_t capacity = image && result ? funcConvGrayAreaResultBytes(image->width, image->height) : 0;
  return funcConvGrayArea(image, target, result, options, settings, capacity);
}

int funcConvGrayArea(const RawImage* image, const char* target, RawImage* result, int options,
                     const GrayBWSettings& settings, std::size_t resultCapacity) {
  funcTrace("funcConvGrayArea(%s)", target ? target : "(null)");
  if (!image || (image->bitsPerPixel != 8 && image->bitsPerPixel != 24)) return kStatusInvalid;
  if (!funcGrayConvertSizeAccepted(image->width, image->height, settings.resolution)) return kStatusInvalid;
  if (!result)
    if (const int r = funcCheckGrayBWTarget(target); r != 0) return r;
  if (result && resultCapacity < funcConvGrayAreaResultBytes(image->width, image->height)) return kStatusInvalid;

  const RawImage* work = nullptr;
  RawBuffer copy;
  if (const int r = funcGrayWorkImage(image, &work, copy); r != 0) return r;
  const int w = work->width, h = work->height;

  const std::size_t wb = RawRowBytes(w, 1);
  const std::size_t total = wb * static_cast<std::size_t>(h);
  MallocBlock<std::uint8_t> block(static_cast<std::uint8_t*>(result ? nullptr : std::calloc(total, 1)));
  std::uint8_t* rows = result ? RawRows(result) : block.get();
  if (!rows) return kStatusNoMemory;
  // Clears the pixel area as calloc does for the block: the last width mod 8 columns are not
  // written by the thresholding and must read as white.
  if (result) std::memset(rows, 0, total);

  const Levels levels = SelectLevels(work);
  // First row of the fixed zone, which must not be negative because the loop below indexes from
  // it. With 1000 rows it is 910, so rows 910 to 999 are fixed.
  const int adaptive = h - kFixedRows;
  AdaptiveRows(work, adaptive, levels, rows, wb);
  const int whole = w / 8 * 8;
  for (int r = adaptive; r < h; ++r)
    PackDarkRow(RawRows(work) + static_cast<std::size_t>(r) * static_cast<std::size_t>(w), whole,
                kFixedBlackBelow - 1, rows + static_cast<std::size_t>(r) * wb);

  if (options & kAreaSmooth) funcSmoothBW(BWResultRows{rows, h, static_cast<int>(wb), w});

  if (result) {
    *result = RawImage{static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), 1, work->dpi};
    return 0;
  }
  // The CRC is taken over the packed rows after smoothing, not over the coded strip.
  return funcWriteGrayBWTarget(target, G4Rows{rows, w, h, work->dpi}, funcCRC16(rows, static_cast<int>(total), 0),
                               settings.micrTag);
}
