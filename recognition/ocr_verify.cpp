// The OCR verification hooks: the optical E13B read of a captured image
// combined with the magnetic code line.
#include "recognition/ocr_verify.h"

#include <algorithm>
#include <cstring>

#include "core/status_codes.h"
#include "imaging/gray_convert.h"
#include "imaging/row_threshold.h"
#include "micr/verify.h"
#include "platform/memory.h"
#include "recognition/ocr/e13b_read.h"

namespace {

// Up to four magnetic rejects, the generic rules whatever "MICR Method".
constexpr int kVerifyLimit = -4;

constexpr int kStripRows = 160;
constexpr int kStripDpi = 200;
constexpr int kHalfDpi = 100;
constexpr long kMaxStripWidth = 32767;  // a RawImage's width is 16-bit

// The optical read's text and confidences, in the hook's own buffers or
// the caller's.
struct OpticalRead {
  char ownText[kOCRCodeLineSize] = {};
  char ownConfidences[kOCRCodeLineSize] = {};
  char* text = ownText;
  char* confidences = ownConfidences;
};

void CopyBounded(char* to, std::size_t size, const char* from) {
  if (size == 0) return;
  const std::size_t n = ::strnlen(from, size - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}

// Combines the caller's code line with a successful optical read and puts
// the combined line in its place (and in combinedOut, 256 bytes, when
// given): the combination's result.
int CombineInto(char* codeLine, std::size_t size, const char* text, const char* confidences, char* combinedOut,
                const MICRVerifySettings& micr) {
  char magnetic[kOCRCodeLineSize];
  CopyBounded(magnetic, std::min(size, kOCRCodeLineSize), codeLine);
  // The combination may add two characters to the magnetic line.
  char combined[kOCRCodeLineSize + 2] = {};
  const int r = funcCombineMICR(magnetic, text, confidences, combined, kVerifyLimit, micr);
  if (r != 0) return r;
  CopyBounded(codeLine, size, combined);
  if (combinedOut != nullptr) CopyBounded(combinedOut, kOCRCodeLineSize, combined);
  return r;
}

// Gray pixel rows of a page and where the page's bottom rows lie.
struct GrayPage {
  const std::uint8_t* rows;
  std::size_t stride;
  int width, height, bitsPerPixel, dpi;
  bool bottomUp;  // a packed bitmap's rows: stored row 0 is the bottom of the page, colour B, G, R
};

// Row k (top first) of the page's bottom `count` rows, or nullptr above
// the top of a shorter page.
const std::uint8_t* BottomRow(const GrayPage& page, int k, int count) {
  const int stored = page.bottomUp ? count - 1 - k : page.height - count + k;
  if (stored < 0 || stored >= page.height) return nullptr;
  return page.rows + static_cast<std::size_t>(stored) * page.stride;
}

// Which pixels are black: an 8-bit pixel's value, or the two nibbles of a
// 4-bit byte, the high one against t, the low one against t / 16; a
// 24-bit pixel's gray (its luma, as the colour-to-gray conversion takes
// it) against t, its channels in R, G, B order in a RawImage and B, G, R
// in a packed bitmap.
struct BlackTable {
  bool high[256], low[256];
  int t;
  BlackTable(int bitsPerPixel, int threshold) : t(threshold) {
    for (int v = 0; v < 256; ++v) {
      high[v] = bitsPerPixel == 8 ? v < t : (v & 0xF0) < t;
      low[v] = (v & 0x0F) < t / 16;
    }
  }
  bool Black(const std::uint8_t* row, const GrayPage& page, int x) const {
    if (page.bitsPerPixel == 24) {
      const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
      return page.bottomUp ? LumaGray(p[2], p[1], p[0]) < t : LumaGray(p[0], p[1], p[2]) < t;
    }
    if (page.bitsPerPixel == 8) return high[row[x]];
    const std::uint8_t b = row[x / 2];
    return (x & 1) ? low[b] : high[b];
  }
};

// One strip row from one source row, each source pixel `factor` times;
// pixels past the source width stay white.
void StripRow(const std::uint8_t* row, const GrayPage& page, const BlackTable& black, int threshold, int factor,
              std::uint8_t* out, std::size_t outBytes) {
  std::memset(out, 0, outBytes);
  if (row == nullptr) return;
  if (page.bitsPerPixel == 8 && factor == 1) {
    // Below t is at or below t - 1 (no level lies below 0).
    funcThresholdRowBW(row, 8, page.width, 1, std::max(threshold, 0) - 1, out);
    return;
  }
  unsigned acc = 0;
  std::size_t x8 = 0, filled = 0;
  for (int x = 0; x < page.width; ++x) {
    const unsigned bit = black.Black(row, page, x) ? 1u : 0u;
    for (int f = 0; f < factor; ++f) {
      acc = (acc << 1) | bit;
      if (++filled == 8) {
        out[x8++] = static_cast<std::uint8_t>(acc);
        acc = 0;
        filled = 0;
      }
    }
  }
  if (filled != 0) out[x8] = static_cast<std::uint8_t>(acc << (8 - filled));
}

// Builds the 1-bit 200-dpi strip of the page's bottom rows, reads it and
// combines the read with the code line.
int VerifyStrip(const GrayPage& page, int threshold, int hongKongRules, char* codeLine, std::size_t size,
                OpticalRead& read, char* combinedOut, const MICRVerifySettings& micr) {
  if (codeLine == nullptr || page.rows == nullptr || page.width <= 0) return kStatusInvalid;
  if ((page.bitsPerPixel != 4 && page.bitsPerPixel != 8 && page.bitsPerPixel != 24) ||
      (page.dpi != kStripDpi && page.dpi != kHalfDpi))
    return kStatusInvalid;
  const int factor = page.dpi == kHalfDpi ? 2 : 1;
  const long stripWidth = static_cast<long>(page.width) * factor;
  if (stripWidth > kMaxStripWidth || page.stride < RawRowBytes(page.width, page.bitsPerPixel)) return kStatusInvalid;
  const std::size_t rowBytes = RawRowBytes(stripWidth, 1);
  // The block is sized as the device libraries' callers know it (40 bytes
  // a source column and a little more), never less than the strip.
  const std::size_t bytes = std::max(static_cast<std::size_t>(page.width) * 40 + 128,
                                     kRawImageHeader + rowBytes * kStripRows);
  win::HGLOBAL block = win::GlobalAlloc(win::GMEM_FIXED, bytes);
  auto* strip = block != nullptr ? static_cast<RawImage*>(win::GlobalLock(block)) : nullptr;
  if (strip == nullptr) {
    if (block != nullptr) win::GlobalFree(block);
    return kStatusNoMemory;
  }
  strip->width = static_cast<std::int16_t>(stripWidth);
  strip->height = kStripRows;
  strip->bitsPerPixel = 1;
  strip->dpi = kStripDpi;
  const BlackTable black(page.bitsPerPixel, threshold);
  const int sourceRows = kStripRows / factor;
  std::uint8_t* out = RawRows(strip);
  for (int k = 0; k < sourceRows; ++k) {
    StripRow(BottomRow(page, k, sourceRows), page, black, threshold, factor, out, rowBytes);
    for (int f = 1; f < factor; ++f) std::memcpy(out + f * rowBytes, out, rowBytes);
    out += factor * rowBytes;
  }
  int r = funcOCRE13BImage(strip, read.text, read.confidences, hongKongRules);
  if (r == kOCRRead) r = CombineInto(codeLine, size, read.text, read.confidences, combinedOut, micr);
  win::GlobalUnlock(block);
  win::GlobalFree(block);
  return r;
}

GrayPage PageOf(const RawImage* image) {
  if (image == nullptr) return GrayPage{nullptr, 0, 0, 0, 0, 0, false};
  return GrayPage{RawRows(image), RawRowBytes(image->width, image->bitsPerPixel), image->width,
                  std::max<int>(image->height, 0), image->bitsPerPixel, image->dpi, false};
}

}  // namespace

int funcOCRMICRVerifyFile(const char* imageFile, char* codeLine, std::size_t codeLineSize,
                          const CodeLineCheckSettings& settings, const MICRVerifySettings& micr) {
  if (codeLine == nullptr) return kStatusInvalid;
  OpticalRead read;
  const int r = funcOCRE13BFile(imageFile, 1, 0, read.text, read.confidences, settings.hongKongRules);
  return r == kOCRRead ? CombineInto(codeLine, codeLineSize, read.text, read.confidences, nullptr, micr) : r;
}

int funcOCRMICRVerifyFile(const char* imageFile, char* codeLine, const CodeLineCheckSettings& settings,
                          const MICRVerifySettings& micr) {
  return funcOCRMICRVerifyFile(imageFile, codeLine, kOCRCodeLineSize, settings, micr);
}

int funcOCRMICRVerifyBW(const RawImage* image, char* codeLine, std::size_t codeLineSize,
                        const CodeLineCheckSettings& settings, const MICRVerifySettings& micr) {
  if (codeLine == nullptr) return kStatusInvalid;
  OpticalRead read;
  const int r = funcOCRE13BImage(image, read.text, read.confidences, settings.hongKongRules);
  return r == kOCRRead ? CombineInto(codeLine, codeLineSize, read.text, read.confidences, nullptr, micr) : r;
}

int funcOCRMICRVerifyBW(const RawImage* image, char* codeLine, const CodeLineCheckSettings& settings,
                        const MICRVerifySettings& micr) {
  return funcOCRMICRVerifyBW(image, codeLine, kOCRCodeLineSize, settings, micr);
}

int funcOCRMICRVerifyGray(const RawImage* image, char* codeLine, std::size_t codeLineSize,
                          const CodeLineCheckSettings& settings, const MICRVerifySettings& micr) {
  OpticalRead read;
  return VerifyStrip(PageOf(image), settings.grayThreshold, settings.hongKongRules, codeLine, codeLineSize, read,
                     nullptr, micr);
}

int funcOCRMICRVerifyGray(const RawImage* image, char* codeLine, const CodeLineCheckSettings& settings,
                          const MICRVerifySettings& micr) {
  return funcOCRMICRVerifyGray(image, codeLine, kOCRCodeLineSize, settings, micr);
}

int funcOCRMICRVerifyDIBBits(const std::uint8_t* rows, int width, int height, int stride, int bitsPerPixel, int dpi,
                             char* codeLine, const CodeLineCheckSettings& settings, const MICRVerifySettings& micr) {
  if (stride <= 0) return kStatusInvalid;
  const GrayPage page{rows, static_cast<std::size_t>(stride), width, std::max(height, 0), bitsPerPixel, dpi, true};
  OpticalRead read;
  return VerifyStrip(page, settings.grayThreshold, settings.hongKongRules, codeLine, kOCRCodeLineSize, read, nullptr,
                     micr);
}

int funcOCRMICRVerifyGrayThreshold(const RawImage* image, char* codeLine, char* ocrText, char* ocrConfidences,
                                   char* combined, int threshold, int* flag, int hongKongRules,
                                   const MICRVerifySettings& micr) {
  if (flag != nullptr) *flag = 0;
  OpticalRead read;
  if (ocrText != nullptr) read.text = ocrText;
  if (ocrConfidences != nullptr) read.confidences = ocrConfidences;
  return VerifyStrip(PageOf(image), threshold, hongKongRules, codeLine, kOCRCodeLineSize, read, combined, micr);
}
