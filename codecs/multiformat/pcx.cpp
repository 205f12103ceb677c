// ZSoft PCX: run-length coded lines of 1-bit, planar 4-bit and 8-bit
// images (with the 256-colour palette trailer), read back in batches of 8.
#include <cstdio>
#include <cstring>

#include "codecs/byte_order.h"
#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_formats.h"
#include "codecs/multiformat/codec_io.h"

namespace {

// Bytes of one plane line as written.
std::uint32_t PlaneBytes(std::uint32_t width, int depth) {
  // funcPcxLine cuts its planes to this size and funcPcxStart writes it into the header as the
  // bytes per line, so both must keep using the same value or a reader would split the lines in
  // the wrong places.
  switch (depth) {
    case 1: return funcRowBytes(width, 1, 2);
    case 4: return funcRowBytes(width, 4, 2) / 4;
    default: return width;
  }
}

// Run-length code `n` bytes; answers the bytes produced (at most 2n).
std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  std::size_t o = 0;
  for (std::size_t i = 0; i < n;) {
    const std::uint8_t b = in[i];
    std::size_t run = 1;
    while (i + run < n && in[i + run] == b) ++run;
    i += run;
    // A byte from 0xC0 up would be read as a run count, so it is written as a run even when it
    // stands alone. That is the worst case, two bytes out for one in.
    if (run == 1 && b < 0xC0) {
      out[o++] = b;
      continue;
    }
    // A count has six bits. A run of 130 becomes 0xFF b, 0xFF b, 0xC4 b, that is 63 + 63 + 4; the
    // loop leaves 1 to 63 for the last pair.
    while (run > 63) {
      out[o++] = 0xFF;
      out[o++] = b;
      run -= 63;
    }
    out[o++] = static_cast<std::uint8_t>(0xC0 + run);
    out[o++] = b;
  }
  return o;
}

// The PCX line function of every depth (funcPcxLine1, funcPcxLine4,
// funcPcxLine8).
int funcPcxLine(int, int firstRow, int, int endRow, const unsigned char* rows) {
  // The compressor is not a parameter: it is the one funcPcxStart made current, and funcPcxEnd
  // clears it again. endRow is exclusive, and rows points at the pixels of firstRow, one byte each
  // with no padding between rows.
  CompStruct* cs = funcCurrentComp();
  if (cs == nullptr || cs->outBuffer == nullptr) return kCodecNullContext;
  if (firstRow < 0 || endRow > cs->height || firstRow >= endRow || rows == nullptr) {
    funcSetCodecError(kCodecBadDimensions);
    return kCodecBadDimensions;
  }
  const std::uint32_t w = cs->width;
  const int depth = cs->bitsPerPixel;
  const std::uint32_t plane = PlaneBytes(w, depth);
  std::size_t fill = 0;
  // Writes out what has gathered in outBuffer and empties it. fill is reset even when the write
  // falls short, and the error code is both recorded and returned.
  auto flush = [&]() {
    if (fill == 0) return 0;
    const std::int64_t wrote = funcCompWrite(cs, cs->outBuffer, fill);
    const bool ok = wrote == static_cast<std::int64_t>(fill);
    fill = 0;
    if (ok) return 0;
    funcSetCodecError(kCodecShortWrite);
    return static_cast<int>(kCodecShortWrite);
  };
  for (int r = firstRow; r < endRow; ++r) {
    const std::uint8_t* in = rows + static_cast<std::size_t>(r - firstRow) * w;
    // A line can double in size when coded, so room for twice rowBytes is made before it is
    // encoded; Encode itself checks no limit.
    if (fill + 2 * static_cast<std::size_t>(cs->rowBytes) > cs->bufferSize) {
      if (int e = flush()) return e;
    }
    if (depth == 8) {
      fill += Encode(in, w, cs->outBuffer + fill);
      continue;
    }
    const int planes = depth == 4 ? 4 : 1;
    // Plane p carries bit p of each pixel, and the planes of a line are encoded one after the
    // other, so no run crosses from one plane into the next.
    for (int p = 0; p < planes; ++p) {
      std::uint8_t* line = cs->rowWork;
      // Starts with all bits set and clears those that are 0 in the pixels, so the padding bits
      // after the last pixel stay 1. Pixel 10, for example, clears mask 0x20 in byte 1.
      std::memset(line, 0xFF, plane);
      for (std::uint32_t x = 0; x < w; ++x)
        if (!((in[x] >> p) & 1)) line[x >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (x & 7)));
      fill += Encode(line, plane, cs->outBuffer + fill);
    }
  }
  // Nothing stays buffered between calls, so funcPcxEnd can write the trailer without flushing
  // first.
  return flush();
}

// Pixels of one decoded line into one row of `width` bytes.
void LinePixels(const DecompStruct* ds, const std::uint8_t* line, std::uint8_t* out) {
  const std::uint32_t w = ds->width;
  // For planar images this is the length of one plane's line, and so the distance between the
  // planes of a pixel.
  const std::uint32_t bpl = ds->batchRowBytes;
  switch (ds->bitsPerPixel) {
    case 1:
      for (std::uint32_t x = 0; x < w; ++x) out[x] = (line[x >> 3] >> (7 - (x & 7))) & 1;
      break;
    case 4:
      if (ds->pcxPacked) {
        // Two pixels share a byte, the even one in the high half: 0x5A gives 5, then 10.
        for (std::uint32_t x = 0; x < w; ++x) out[x] = (line[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
      } else {
        for (std::uint32_t x = 0; x < w; ++x) {
          const int shift = 7 - (x & 7);
          std::uint8_t v = 0;
          // Plane p supplies bit p, the reverse of the split in funcPcxLine; a pixel set only in
          // planes 0 and 2 becomes 5.
          for (int p = 0; p < 4; ++p) v |= ((line[p * bpl + (x >> 3)] >> shift) & 1) << p;
          out[x] = v;
        }
      }
      break;
    default:
      std::memcpy(out, line, w);
      break;
  }
}

}  // namespace

int funcPcxStart(CompStruct* cs) {
  if (cs->handle == 0) return funcCodecFail(kCodecBadHandle);
  if (cs->palette == nullptr || cs->paletteInput == 0) return funcCodecFail(kCodecNoPalette);
  const int depth = cs->bitsPerPixel;
  if ((depth != 1 && depth != 4 && depth != 8) || cs->width == 0 || cs->height == 0)
    return funcCodecFail(kCodecWriterDepth);
  cs->rowBytes = depth == 8 ? funcRowBytes(cs->width, 8, 0) : funcRowBytes(cs->width, depth, 2);
  // Computed in 64 bits, as the product of rows and row bytes may pass 32 bits. The result is held
  // between 8192 bytes and 1 GiB, with the worst case of a single line as the final minimum that
  // funcPcxLine relies on.
  const std::uint64_t band =
      2ull * (cs->rowsPerCall ? cs->rowsPerCall : 1) * cs->rowBytes + 32;
  std::uint64_t size = band > 8192 ? band : 8192;
  if (size > 0x40000000u) size = 0x40000000u;
  if (size < 2ull * cs->rowBytes + 32) size = 2ull * cs->rowBytes + 32;
  cs->bufferSize = static_cast<std::uint32_t>(size);
  cs->bufferFill = 0;
  cs->outBuffer = static_cast<std::uint8_t*>(funcCodecAlloc(cs->bufferSize));
  cs->rowWork = static_cast<std::uint8_t*>(funcCodecAlloc(2u * cs->rowBytes + 32));
  if (cs->outBuffer == nullptr || cs->rowWork == nullptr) {
    funcPcxEnd(cs);
    return funcCodecFail(kCodecNoMemory);
  }
  std::uint8_t h[128] = {};
  h[0] = 0x0A;
  h[1] = depth == 8 ? 5 : 2;   // version 5 is the one with the 256-colour trailer
  h[2] = 1;
  h[3] = depth == 8 ? 8 : 1;
  // The header stores the last column and row, not the size, and the origin stays 0: a width of
  // 640 is written as 639.
  funcPutLE16(h + 8, cs->width - 1u);
  funcPutLE16(h + 10, cs->height - 1u);
  // Three bytes per colour: 6 bytes for 1-bit images and 48 for 4-bit ones, which just fills the
  // header's palette field.
  if (depth != 8) std::memcpy(h + 16, cs->palette, 3u << depth);
  h[65] = depth == 4 ? 4 : 1;
  funcPutLE16(h + 66, PlaneBytes(cs->width, depth));
  funcPutLE16(h + 68, 2);
  cs->headerLength = 128;
  if (funcCompWrite(cs, h, sizeof h) != static_cast<std::int64_t>(sizeof h)) {
    funcPcxEnd(cs);
    return funcCodecFail(kCodecShortWrite);
  }
  // From here on funcPcxLine can find this compressor. Both lines come last, so a failed start
  // never makes it current.
  cs->lineFunc = funcPcxLine;
  funcSetCurrentComp(cs);
  return 0;
}

// Ends the image: writes the palette trailer for 8-bit images, then releases the buffers even if
// the trailer failed. The trailer depends on outBuffer still being there, so a second call writes
// none.
int funcPcxEnd(CompStruct* cs) {
  int code = 0;
  if (cs->bitsPerPixel == 8 && cs->outBuffer != nullptr && cs->palette != nullptr) {
    // The palette trailer follows the data: in a memory window right after
    // the bytes written, in a file at its end.
    if (cs->handle != -1 && funcCompSeek(cs, 0, SEEK_END) == -1) {
      code = kCodecSeekFailed;
    } else {
      std::uint8_t trailer[769];
      // The marker byte that funcPcxReadHeader looks for 769 bytes before the end.
      trailer[0] = 0x0C;
      std::memcpy(trailer + 1, cs->palette, 768);
      if (funcCompWrite(cs, trailer, sizeof trailer) != static_cast<std::int64_t>(sizeof trailer))
        code = kCodecShortWrite;
    }
  }
  funcCodecFree(cs->outBuffer);
  funcCodecFree(cs->rowWork);
  cs->outBuffer = nullptr;
  cs->rowWork = nullptr;
  // Another compressor that has become current in the meantime is left alone.
  if (funcCurrentComp() == cs) funcSetCurrentComp(nullptr);
  return code ? funcCodecFail(code) : 0;
}

int funcPcxReadHeader(DecompStruct* ds) {
  const std::uint8_t* h = ds->inputWindow;
  if (h[0] != 0x0A && h[2] != 1) return funcCodecFail(kCodecBadHeaderId);
  std::strcpy(ds->formatTag, "PCX");
  if (ds->windowFill < 128) return funcCodecFail(kCodecReadFailed);
  const int planes = h[65];
  const int bitsPerPlane = h[3];
  const std::uint32_t xmin = funcGetLE16(h + 4), ymin = funcGetLE16(h + 6);
  const std::uint32_t xmax = funcGetLE16(h + 8), ymax = funcGetLE16(h + 10);
  const std::uint32_t bpl = funcGetLE16(h + 66);
  // Total depth over all planes: 4 planes of 1 bit and 1 plane of 4 bits both give 4, so pcxPacked
  // is needed to tell them apart.
  ds->bitsPerPixel = static_cast<std::int16_t>(planes * bitsPerPlane);
  ds->pcxPacked = planes == 1 && bitsPerPlane == 4;
  // The corners are inclusive, so 0 to 65535 would be 65536 pixels, one more than the 16-bit width
  // and height can hold. The order of the corners is tested first, as the unsigned differences
  // would otherwise wrap.
  if (xmax < xmin || ymax < ymin || xmax - xmin + 1 > 0xFFFF || ymax - ymin + 1 > 0xFFFF)
    return funcCodecFail(kCodecBadDimensions);
  ds->width = static_cast<std::uint16_t>(xmax - xmin + 1);
  ds->height = static_cast<std::uint16_t>(ymax - ymin + 1);
  ds->batchRowBytes = bpl;
  // Each plane line must hold the width: a shorter line would be decoded
  // past its end.
  if (bitsPerPlane > 0 && static_cast<std::uint64_t>(bpl) * 8 < static_cast<std::uint64_t>(ds->width) * bitsPerPlane)
    return funcCodecFail(kCodecBadDimensions);
  // The plane layouts the reader decodes: 1 bit in 1 or 4 planes, 4 bits
  // packed in 1 plane, 8 bits in 1 plane. Any other (24 bits in three
  // planes, two or three 1-bit planes, eight 1-bit planes) is refused here.
  const bool known = (bitsPerPlane == 1 && (planes == 1 || planes == 4)) || (bitsPerPlane == 4 && planes == 1) ||
                     (bitsPerPlane == 8 && planes == 1);
  if (!known) return funcCodecFail(kCodecUnsupportedDepth);
  if (ds->headerCopy) std::memcpy(ds->headerCopy, h, 128);
  const int depth = ds->bitsPerPixel;
  if (ds->paletteOut) {
    if (depth == 8) {
      std::uint8_t trailer[769];
      // A source too short for the header and a trailer holds no palette.
      const std::int64_t length = funcDecompLength(ds);
      // A negative length skips this test and leaves the decision to the seek and read that
      // follow.
      if (length >= 0 && length - ds->startOffset < 128 + static_cast<std::int64_t>(sizeof trailer))
        return funcCodecFail(kCodecBadPalette);
      if (funcDecompSeek(ds, -769, SEEK_END) == -1) return funcCodecFail(kCodecSeekFailed);
      if (funcDecompRead(ds, trailer, sizeof trailer) != static_cast<std::int64_t>(sizeof trailer))
        return funcCodecFail(kCodecBadPalette);
      // Without its trailer an 8-bit file has no colours to show.
      if (trailer[0] != 0x0C) return funcCodecFail(kCodecBadPalette);
      std::memcpy(ds->paletteOut, trailer + 1, 768);
      ds->colours = 256;
      ds->paletteBuilt = 1;
      // Reading the trailer moved the source to its end, so the position is put back.
      if (funcDecompSeek(ds, ds->startOffset, SEEK_SET) == -1)
        return funcCodecFail(kCodecSeekFailed);
    } else if (depth >= 1 && depth <= 4 && (h[1] == 2 || h[1] == 5)) {
      std::memcpy(ds->paletteOut, h + 16, 3u << depth);
      // A 4-bit image gets 16 colours from the header. With other versions no palette is set here
      // and paletteBuilt keeps its value.
      ds->colours = static_cast<std::int16_t>(1 << depth);
      ds->paletteBuilt = 1;
    }
  }
  // The line data starts right after the header; funcPcxDecode seeks here before it reads. Success
  // is 1, not 0.
  ds->readPos = ds->startOffset + 128;
  return 1;
}

// The row readers of every depth (funcPcxRows1, funcPcxRows4Planar,
// funcPcxRows4Packed, funcPcxRows8) in one loop, each line's pixels
// placed by LinePixels.
int funcPcxDecode(DecompStruct* ds) {
  int code = 0;
  if (ds->outWidth == 0 && ds->firstColumn < ds->width) ds->outWidth = ds->width - ds->firstColumn;
  if (ds->outHeight == 0 && ds->firstRow < ds->height) ds->outHeight = ds->height - ds->firstRow;
  const int depth = ds->bitsPerPixel;
  const int planes = depth == 4 && !ds->pcxPacked ? 4 : 1;
  if (ds->outWidth == 0 || ds->outHeight == 0 || ds->firstColumn + ds->outWidth > ds->width ||
      ds->firstRow + ds->outHeight > ds->height)
    code = kCodecBadDimensions;
  else if (depth != 1 && depth != 4 && depth != 8)
    code = kCodecUnsupportedDepth;
  // A full line with all its planes, which are decoded as one stretch of bytes.
  const std::size_t lineBytes = static_cast<std::size_t>(ds->batchRowBytes) * planes;
  std::uint8_t* line = nullptr;
  if (!code) {
    line = static_cast<std::uint8_t*>(funcCodecAlloc(lineBytes + 32));
    ds->rowBuffer = static_cast<std::uint8_t*>(funcCodecAlloc(8u * ds->width + 32));
    if (line == nullptr || ds->rowBuffer == nullptr ||
        !funcWindowAlloc(ds, 8192 + 32 + 2 * lineBytes))
      code = kCodecNoMemory;
  }
  if (!code && funcDecompSeek(ds, ds->readPos, SEEK_SET) == -1) code = kCodecSeekFailed;
  ds->rowsPerBatch = 8;
  ds->rowCounter = 0;
  // Lines vary in coded length, so those above the crop must be decoded to find the next one;
  // decoding stops after the last line needed.
  int left = ds->firstRow + ds->outHeight;
  while (!code && left > 0) {
    const int n = left < 8 ? left : 8;
    for (int i = 0; i < n && !code; ++i) {
      // Asks for the longest coding of a line, two bytes for each byte. Near the end of the data
      // less may come, which is enough as long as the line completes.
      const std::size_t avail = funcWindowEnsure(ds, 2 * lineBytes);
      const std::uint8_t* in = ds->inputWindow + ds->windowPos;
      std::size_t pos = 0, out = 0;
      while (out < lineBytes) {
        if (pos >= avail) break;
        const std::uint8_t b = in[pos++];
        if (b >= 0xC0) {
          if (pos >= avail) break;
          const std::uint8_t v = in[pos++];
          std::size_t count = b & 0x3F;
          // A run going beyond the line is cut there, and its remainder is not carried into the
          // next line.
          if (count > lineBytes - out) count = lineBytes - out;
          std::memset(line + out, v, count);
          out += count;
        } else {
          line[out++] = b;
        }
      }
      // The input ended within the line, so the batch it belongs to is not delivered.
      if (out < lineBytes) {
        code = kCodecReadFailed;
        break;
      }
      // The window moves on only by what this line used; the bytes fetched beyond it serve the
      // next line.
      ds->windowPos += static_cast<std::uint32_t>(pos);
      LinePixels(ds, line, ds->rowBuffer + static_cast<std::size_t>(i) * ds->width);
    }
    if (code) break;
    if (funcDeliverCropped(ds, n) < 0) code = kCodecCallbackFailed;
    ds->rowCounter = static_cast<std::uint16_t>(ds->rowCounter + n);
    left -= n;
  }
  // Every outcome ends here, and line is still null if the checks failed before it was allocated.
  funcCodecFree(line);
  funcCodecFree(ds->rowBuffer);
  ds->rowBuffer = nullptr;
  funcWindowFree(ds);
  if (code) {
    ds->savedError = code;
    return funcCodecFail(code);
  }
  return 0;
}
