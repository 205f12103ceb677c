// Virtual endorsements: the text renderer draws the text into a 1-bit
// stamp, which is turned when asked and then written into the image
// wherever it has ink.
#include "imaging/endorsement/virtual_endorse.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/endorsement/endorse_format.h"
#include "imaging/endorsement/endorse_text.h"

namespace {

// A stamp larger than this cannot be had: no image the record can
// describe needs one nearly so large.
constexpr std::size_t kMaxStampBytes = std::size_t{1} << 28;

long long RoundUp(long long v, long long m) { return (v + m - 1) / m * m; }

// The stamp's ink (Ws x Hs pixels, Ws / 8 bytes a row) into the image at
// (x, y), x >= 0 and y >= 0: stamp column j lands on image column
// start + j, start being x taken down to the depth's byte boundary, for j
// below Ws and below W - x.
class Stamper {
 public:
  Stamper(RawImage* image, const std::uint8_t* stamp, long long ws, long long hs, long long x, long long y)
      : image_(image), stamp_(stamp), stride_(static_cast<std::size_t>(ws / 8)), x_(x), y_(y) {
    rows_ = std::min(hs, static_cast<long long>(image->height) - y);
    columns_ = std::min(ws, static_cast<long long>(image->width) - x);
  }

  void Run(int red, int green, int blue) {
    if (rows_ <= 0 || columns_ <= 0) return;
    const int bits = image_->bitsPerPixel;
    const std::size_t rowBytes = RawRowBytes(image_->width, bits);
    for (long long i = 0; i < rows_; ++i) {
      const std::uint8_t* s = stamp_ + stride_ * static_cast<std::size_t>(i);
      std::uint8_t* row = RawRows(image_) + rowBytes * static_cast<std::size_t>(y_ + i);
      switch (bits) {
        case 1: Row1(s, row); break;
        case 4: Row4(s, row, static_cast<std::uint8_t>((green & 0xF0) >> 4)); break;
        case 8: RowPixels(s, row + x_, 1, [&](std::uint8_t* p) { *p = static_cast<std::uint8_t>(green); }); break;
        case 24:
          RowPixels(s, row + 3 * x_, 3, [&](std::uint8_t* p) {
            p[0] = static_cast<std::uint8_t>(red);
            p[1] = static_cast<std::uint8_t>(green);
            p[2] = static_cast<std::uint8_t>(blue);
          });
          break;
        default: return;
      }
    }
  }

 private:
  // Whole stamp bytes OR-ed in from byte x / 8; the last byte keeps only
  // the columns that fall below W - x.
  void Row1(const std::uint8_t* s, std::uint8_t* row) const {
    std::uint8_t* d = row + x_ / 8;
    const std::size_t full = static_cast<std::size_t>(columns_ / 8);
    for (std::size_t k = 0; k < full; ++k) d[k] |= s[k];
    if (const int rest = static_cast<int>(columns_ % 8))
      d[full] |= static_cast<std::uint8_t>(s[full] & (0xFF00u >> rest));
  }

  void Row4(const std::uint8_t* s, std::uint8_t* row, std::uint8_t level) const {
    const long long start = x_ / 2 * 2;
    ForInk(s, [&](long long j) {
      std::uint8_t& b = row[static_cast<std::size_t>((start + j) / 2)];
      b = (start + j) % 2 ? static_cast<std::uint8_t>((b & 0xF0) | level)
                          : static_cast<std::uint8_t>((b & 0x0F) | (level << 4));
    });
  }

  template <typename Set>
  void RowPixels(const std::uint8_t* s, std::uint8_t* first, std::size_t pixelBytes, Set set) const {
    ForInk(s, [&](long long j) { set(first + pixelBytes * static_cast<std::size_t>(j)); });
  }

  // Calls fn(j) for every inked stamp column j below columns_.
  template <typename Fn>
  void ForInk(const std::uint8_t* s, Fn fn) const {
    for (long long j0 = 0; j0 < columns_; j0 += 8) {
      const std::uint8_t byte = s[j0 / 8];
      if (byte == 0) continue;
      const long long end = std::min<long long>(8, columns_ - j0);
      for (long long b = 0; b < end; ++b)
        if (byte & (0x80 >> b)) fn(j0 + b);
    }
  }

  RawImage* image_;
  const std::uint8_t* stamp_;
  std::size_t stride_;
  long long x_, y_, rows_ = 0, columns_ = 0;
};

}  // namespace

int funcZRNVirtualEndorsement(RawImage* image, const char* text, int fontHeight, int x, int y, int bold,
                              int italic, int rotation, int fillMode, int red, int green, int blue,
                              const char* fontFace) {
  if (!image) return kStatusInvalid;
  const long long W = image->width, H = image->height;
  funcTrace("ZRNVirtualEndorsement(%lldx%lldx%d) %d,%d,%d,%d,%d,%d", W, H, image->bitsPerPixel, x, y, fontHeight,
            rotation, bold, italic);
  funcTrace("%s", text ? text : "");
  long long m = text ? funcMeasureText(fontHeight, text, bold, italic, fontFace) : 0;
  if (m <= 0) return kStatusBadParameter;
  long long t = funcTotalTextHeight();

  // The footprint in the image, and the place.
  const bool quarter = rotation == 1 || rotation == 3;
  long long footWidth = quarter ? t : m;
  const long long footHeight = quarter ? m : t;
  long long left = x, top = y;
  if (W < footWidth) {
    footWidth = std::max(0LL, W / 8 * 8);
    (quarter ? t : m) = footWidth;
    left = 0;
  } else if (left < 0) {
    left = std::max(0LL, W - footWidth + left);
  }
  if (top < 0) top = std::max(0LL, H - footHeight + top);

  // The stamp, drawn unturned.
  long long ws = RoundUp(m, 16);
  long long hs = std::max<long long>(t, fontHeight);
  if (rotation != 0) hs = RoundUp(hs, 8);
  if (ws <= 0 || hs <= 0) return 0;
  if (static_cast<unsigned long long>(ws / 8) * static_cast<unsigned long long>(hs) > kMaxStampBytes)
    return kStatusEndorsementMemory;
  const std::size_t bytes = static_cast<std::size_t>(ws / 8) * static_cast<std::size_t>(hs);
  auto* stamp = static_cast<std::uint8_t*>(std::calloc(bytes + 32, 1));
  if (!stamp) return kStatusEndorsementMemory;
  const int previousFill = funcTextFillMode();
  funcSetTextFillMode(fillMode);
  funcDrawTextBits(stamp, 0, 0, fontHeight, static_cast<int>(ws), static_cast<int>(hs), text, bold, italic,
                   fontFace);
  funcSetTextFillMode(previousFill);

  if (rotation != 0) {
    std::uint8_t* turned = funcTurnTextBits(stamp, static_cast<int>(ws), static_cast<int>(hs), rotation);
    std::free(stamp);
    if (!turned) return kStatusEndorsementMemory;
    stamp = turned;
    if (quarter) std::swap(ws, hs);
  }

  Stamper(image, stamp, ws, hs, left, top).Run(red, green, blue);
  std::free(stamp);
  return 0;
}

int funcStampVirtualEndorsement(RawImage* image, VirtualEndorsementSettings* settings) {
  if (!settings) return kStatusInvalid;
  const VirtualEndorsementSettings& s = *settings;
  char format[sizeof s.textFormat];
  std::memcpy(format, s.textFormat, sizeof format);
  format[sizeof format - 1] = '\0';
  char text[256];
  funcFormatPrintText(format, s.counter, text, sizeof text);
  settings->counter = static_cast<int>(static_cast<unsigned>(s.counter) + static_cast<unsigned>(s.increment));
  return funcZRNVirtualEndorsement(image, text, s.fontHeight, s.x, s.y, s.bold, s.italic, s.rotation, s.fillMode, s.red,
                               s.green, s.blue, s.fontFace);
}
