// Crops, copies, right-margin trimming and the bottom edge of raw images.
#include "imaging/raw_geometry.h"

#include <algorithm>
#include <cstring>

#include "core/status_codes.h"

namespace {

// Cuts, copies and trims pixel rows, and looks for the lowest light row of an 8-bit image. Crop
// and TrimRight first settle the rectangle and the new width, then write the header, then move the
// rows through CopyRows. Since target may be the source record, the header is read into a local
// before target is written. One trimming routine serves three depths through a small table of unit
// and light test, while the edge search only reads its rows.
constexpr int kLeastTrimWidth = 50;
constexpr int kMaxWidth = 32767;  // what the record's width field holds

bool Depth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

// Copies `bytes` of each of `rows` rows, source rows sourceStride apart from
// byte `first` on, target rows `bytes` apart. The target never lies ahead
// of the source, so the record may be copied onto itself.
void CopyRows(const std::uint8_t* src, std::size_t sourceStride, std::size_t first, std::uint8_t* dst, std::size_t bytes,
              std::size_t rows) {
  if (bytes == 0) return;
  // Rows must go in ascending order: a packed target row ends no later than its source row does,
  // so the next source row is still intact. With a stride of 100 and 60 bytes kept, row 1 lands on
  // bytes 60 to 119 while row 2 is read from 200. One row may overlap itself, hence memmove.
  for (std::size_t k = 0; k < rows; ++k) std::memmove(dst + k * bytes, src + k * sourceStride + first, bytes);
}

int Crop(const RawImage* source, RawImage* target, int left, int right, int top, int bottom) {
  if (!source || !target || !Depth(source->bitsPerPixel)) return kStatusInvalid;
  const RawImage head = *source;
  const int w = std::max<int>(head.width, 0), h = std::max<int>(head.height, 0), bits = head.bitsPerPixel;
  top = std::max(top, 0);
  if (bottom > h) bottom = h;
  // The test follows the clamping, so a range wholly below the image also selects every row:
  // height 100 with rows 120 to 200 becomes 0 to 100.
  if (bottom <= top) top = 0, bottom = h;
  left = std::max(left, 0);
  if (right > w) right = w;
  if (right < left) left = 0, right = w;
  int width;             // of the target
  std::size_t first;     // first byte of a source row copied
  if (right == left) {
    width = 0;
    first = 0;
  } else if (bits == 1) {
    // Left 10 and right 21 take bytes 1 and 2, so the width is 8 x (3 - 1) = 16 and the target
    // holds columns 8 to 23.
    width = 8 * ((right + 7) / 8 - left / 8);
    first = static_cast<std::size_t>(left / 8);
  } else if (bits == 4) {
    // Left 5 and right 12 start at byte 2, which holds columns 4 and 5, and give a width of 8.
    width = right - left / 2 * 2;
    first = static_cast<std::size_t>(left / 2);
  } else {
    width = right - left;
    first = static_cast<std::size_t>(left) * static_cast<std::size_t>(bits / 8);
  }
  // Rounding to whole bytes can turn a 1-bit width of 32767 into 32768, which the signed 16-bit
  // field cannot hold. The test comes before target is touched.
  if (width > kMaxWidth) return kStatusInvalid;
  RawImage out = head;
  out.width = static_cast<std::int16_t>(width);
  out.height = static_cast<std::int16_t>(bottom - top);
  *target = out;
  const std::size_t bytes = RawRowBytes(width, bits), stride = RawRowBytes(w, bits);
  const std::size_t rows = static_cast<std::size_t>(bottom - top);
  std::uint8_t* dst = RawRows(target);
  CopyRows(RawRows(source) + static_cast<std::size_t>(top) * stride, stride, first, dst, bytes, rows);
  // The unused low nibble of an odd 4-bit width is 0.
  if (bits == 4 && (width & 1))
    for (std::size_t k = 0; k < rows; ++k) dst[k * bytes + bytes - 1] &= 0xF0;
  return 1;
}

int CopyImage(const RawImage* source, RawImage* target) {
  if (!source || !target) return kStatusInvalid;
  const RawImage head = *source;
  *target = head;
  // A negative height would become a huge size_t, so only the header is copied then.
  if (head.width > 0 && head.height > 0)
    std::memmove(RawRows(target), RawRows(source),
                 RawRowBytes(head.width, head.bitsPerPixel) * static_cast<std::size_t>(head.height));
  return 1;
}

// The depth's side of the right-margin trim.
struct TrimDepth {
  int bits;
  int step;  // columns between two tested ones; also the whole-byte unit
  // Light: the pixel (or its byte) at column c of the row.
  bool (*light)(const std::uint8_t* row, int c, int threshold);
};

int RoundUp(int v, int unit) { return unit == 1 ? v : (v + unit - 1) / unit * unit; }

int TrimRight(const RawImage* source, RawImage* target, int right, int left, int threshold, const TrimDepth& d) {
  if (!source || !target || source->bitsPerPixel != d.bits) return kStatusInvalid;
  const RawImage head = *source;
  const int w = head.width, h = head.height;
  if (w <= 0 || h <= 0) {
    *target = head;
    return std::max(w, 0);
  }
  // right becomes a column index in the scan, so it must stay inside the row. left goes down to a
  // unit boundary because the copy starts at a whole byte: 13 becomes 8 at 1 bit.
  right = std::min(right, w - 1);
  left = std::max(left, 0) / d.step * d.step;
  const std::size_t stride = RawRowBytes(w, d.bits);
  const std::uint8_t* rows = RawRows(source);
  // A height of 100 gives a step of 12 and tests rows 12 to 96. Row 0 is not sampled, so an image
  // of one or two rows cannot reach two light rows and takes the fallback width.
  const int sampleStep = std::max(1, h / 8);
  bool found = false;
  int width = right - left;
  for (int c = right; c > left && !found; c -= d.step) {
    int lightRows = 0;
    for (int r = sampleStep; r < h && lightRows < 2; r += sampleStep)
      lightRows += d.light(rows + static_cast<std::size_t>(r) * stride, c, threshold);
    if (lightRows >= 2) {
      width = c - left;
      found = true;
    }
  }
  // 1-bit widths are whole bytes, found or not; 4-bit ones are made even
  // when found, or when set below.
  if (d.bits == 1 || found) width = RoundUp(width, d.step);
  // At 8 bits with left 100 and right 400, a light column at 130 gives only 30, so the width goes
  // back to 300. With right 140 even that is only 40, so left becomes 0 and the full width is
  // kept. An unsuccessful 4-bit scan comes here too, to have its width rounded.
  if (width < kLeastTrimWidth || (d.bits == 4 && !found)) {
    width = RoundUp(right - left, d.step);
    if (width < kLeastTrimWidth) {
      left = 0;
      width = RoundUp(w, d.step);
    }
  }
  if (width > kMaxWidth) return kStatusInvalid;
  RawImage out = head;
  out.width = static_cast<std::int16_t>(width);
  *target = out;
  // left is a multiple of the depth's step, so the division is exact: column 6 at 4 bits is byte
  // 3, column 16 at 1 bit is byte 2.
  CopyRows(rows, stride, static_cast<std::size_t>(left) * static_cast<std::size_t>(d.bits) / 8, RawRows(target),
           RawRowBytes(width, d.bits), static_cast<std::size_t>(h));
  return d.bits == 1 ? width : 1;
}

constexpr TrimDepth kTrim8{8, 1, [](const std::uint8_t* row, int c, int t) { return row[c] > t; }};
// The scan moves two columns at a time, so one nibble stands for each byte. Nibble 9 counts as
// 144, and the top level is 240, so a threshold of 240 or more finds nothing light.
constexpr TrimDepth kTrim4{4, 2, [](const std::uint8_t* row, int c, int t) { return (row[c / 2] >> 4) * 16 > t; }};
// Black is 1, so a single white pixel makes the whole byte light; the threshold plays no part.
constexpr TrimDepth kTrim1{1, 8, [](const std::uint8_t* row, int c, int) { return row[c / 8] != 0xFF; }};

}  // namespace

int funcCropImage(const RawImage* source, RawImage* target, int left, int right, int top, int bottom) {
  return Crop(source, target, left, right, top, bottom);
}

int funcCropImage4(const RawImage* source, RawImage* target, int left, int right, int top, int bottom) {
  return Crop(source, target, left, right, top, bottom);
}

int funcCopyImage1(const RawImage* source, RawImage* target) { return CopyImage(source, target); }
int funcCopyImage8(const RawImage* source, RawImage* target) { return CopyImage(source, target); }

int funcTrimRight1(const RawImage* source, RawImage* target, int right, int left) {
  return TrimRight(source, target, right, left, 0, kTrim1);
}

int funcTrimRight4(const RawImage* source, RawImage* target, int right, int left, int threshold) {
  return TrimRight(source, target, right, left, threshold, kTrim4);
}

int funcTrimRight8(const RawImage* source, RawImage* target, int right, int left, int threshold) {
  return TrimRight(source, target, right, left, threshold, kTrim8);
}

int funcFindBottomEdge8(const std::uint8_t* rows, int, int height, int width, int, int margin, int threshold) {
  if (!rows) return kStatusInvalid;
  if (margin > 0 && margin < height) height -= margin;
  if (height <= 0 || width <= 0) return height;
  const int step = std::max(1, width / 8);
  const std::size_t stride = static_cast<std::size_t>(width);
  for (int r = height - 1; r >= 1; --r) {
    const std::uint8_t* row = rows + static_cast<std::size_t>(r) * stride;
    int above = 0;
    // Starting half a step in centres the samples: a width of 800 tests columns 50, 150 and so on
    // to 750. Counting stops at two, which is enough to decide.
    for (int c = step / 2; c < width && above < 2; c += step) above += row[c] > threshold;
    // The first light row from below ends the search even when it is too high to be used: of 1000
    // rows, row 700 gives 700, but row 400 gives 1000.
    if (above >= 2) return r > height / 2 ? r : height;
  }
  return height;
}
