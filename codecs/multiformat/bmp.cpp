// Windows BMP: the writer takes bands of palette indexes (or RGB rows) and
// places each band at its own place in the bottom-up file; the reader
// takes the 12- and 40-byte headers and the longer Windows ones, and
// delivers batches of 8 rows, 24-bit rows (and 16- and 32-bit pixels,
// through their channel masks) as RGB or through a colour map.
#include <cstdio>
#include <cstring>

#include "codecs/bmp_header.h"
#include "codecs/byte_order.h"
#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_formats.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/pixel_services.h"
#include "codecs/multiformat/reader_maps.h"
#include "platform/bit_count.h"

namespace {

bool DepthOk(int depth) { return depth == 1 || depth == 4 || depth == 8 || depth == 24; }

// Stored depths the reader takes: the writer's, and 16 and 32 bits whose
// channels come through masks.
bool ReadableDepth(int depth) { return DepthOk(depth) || depth == 16 || depth == 32; }

// One channel of a masked pixel as 8 bits: wider channels keep their top
// bits, narrower ones repeat theirs (5 bits abcde give abcdeabc).
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = __builtin_ctz(mask);
  const int bits = funcBitCount(mask >> shift);   // contiguous masks only reach here
  std::uint32_t v = (pixel & mask) >> shift;
  if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
  std::uint32_t out = 0;
  for (int filled = 0; filled < 8; filled += bits) out = (out << bits) | v;
  return static_cast<std::uint8_t>(out >> (((8 + bits - 1) / bits) * bits - 8));
}

bool Contiguous(std::uint32_t mask) {
  if (mask == 0) return true;
  const std::uint32_t m = mask >> __builtin_ctz(mask);
  return (m & (m + 1)) == 0;
}

// One stored row from one input row (1 byte per pixel, or RGB).
void PackRow(const CompStruct* cs, const std::uint8_t* in, std::uint8_t* out) {
  const std::uint32_t w = cs->width;
  std::memset(out, 0, cs->rowBytes);
  switch (cs->bitsPerPixel) {
    case 1:
      for (std::uint32_t x = 0; x < w; ++x)
        if (in[x] & 1) out[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      break;
    case 4:
      for (std::uint32_t x = 0; x < w; ++x)
        out[x >> 1] |= static_cast<std::uint8_t>((in[x] & 0x0F) << ((x & 1) ? 0 : 4));
      break;
    case 8:
      std::memcpy(out, in, w);
      break;
    default:
      for (std::uint32_t x = 0; x < w; ++x) {
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
      }
      break;
  }
}

// The BMP line function: every depth's row (funcBmpLine1, funcBmpLine4,
// funcBmpLine8, funcBmpLine24) packed by PackRow.
int funcBmpLine(int, int firstRow, int, int endRow, const unsigned char* rows) {
  CompStruct* cs = funcCurrentComp();
  if (cs == nullptr || cs->outBuffer == nullptr) return kCodecNullContext;
  if (firstRow < 0 || endRow > cs->height || firstRow >= endRow || rows == nullptr) {
    funcSetCodecError(kCodecBadDimensions);
    return kCodecBadDimensions;
  }
  const std::size_t inStride =
      static_cast<std::size_t>(cs->width) * (cs->bitsPerPixel == 24 ? 3 : 1);
  const int capacity = static_cast<int>(cs->bufferSize / cs->rowBytes);
  // A band larger than the buffer goes out in pieces, each to its place.
  for (int top = firstRow; top < endRow; top += capacity) {
    const int bottom = top + capacity < endRow ? top + capacity : endRow;
    const int n = bottom - top;
    for (int i = 0; i < n; ++i)
      PackRow(cs, rows + static_cast<std::size_t>(top - firstRow + i) * inStride,
              cs->outBuffer + static_cast<std::size_t>(n - 1 - i) * cs->rowBytes);
    const std::int64_t at = cs->startOffset + cs->headerLength +
                            static_cast<std::int64_t>(cs->height - bottom) * cs->rowBytes;
    if (cs->handle == -1 && at >= cs->windowSize) {   // beyond the window: dropped
      funcSetCodecError(kCodecShortWrite);
      return kCodecShortWrite;
    }
    if (funcCompSeek(cs, at, SEEK_SET) == -1) {
      funcSetCodecError(kCodecSeekFailed);
      return kCodecSeekFailed;
    }
    const std::size_t bytes = static_cast<std::size_t>(n) * cs->rowBytes;
    const std::int64_t wrote = funcCompWrite(cs, cs->outBuffer, bytes);
    if (cs->handle != -1) cs->writePos = at + (wrote > 0 ? wrote : 0);
    if (wrote != static_cast<std::int64_t>(bytes)) {
      funcSetCodecError(kCodecShortWrite);
      return kCodecShortWrite;
    }
  }
  return 0;
}

}  // namespace

int funcBmpStart(CompStruct* cs) {
  if (cs->handle == 0) return funcCodecFail(kCodecBadHandle);
  if (cs->palette == nullptr || cs->paletteInput == 0) return funcCodecFail(kCodecNoPalette);
  const int depth = cs->bitsPerPixel;
  if (!DepthOk(depth) || cs->width == 0 || cs->height == 0) return funcCodecFail(kCodecWriterDepth);
  cs->rowBytes = funcRowBytes(cs->width, depth, 1);
  const std::uint64_t band = static_cast<std::uint64_t>(cs->rowsPerCall ? cs->rowsPerCall : 1) *
                                 cs->rowBytes + 32;
  std::uint64_t size = band > 8191 ? band : 8192;
  if (size < cs->rowBytes) size = cs->rowBytes;
  if (size > 0x40000000u) size = (0x40000000u / cs->rowBytes) * cs->rowBytes;
  cs->bufferSize = static_cast<std::uint32_t>(size);
  cs->bufferFill = 0;
  cs->outBuffer = static_cast<std::uint8_t*>(funcCodecAlloc(cs->bufferSize));
  if (cs->outBuffer == nullptr) return funcCodecFail(kCodecNoMemory);

  const std::uint32_t paletteBytes = depth == 24 ? 0 : 4u << depth;
  cs->headerLength = static_cast<std::int32_t>(54 + paletteBytes);
  const std::uint64_t imageBytes = static_cast<std::uint64_t>(cs->rowBytes) * cs->height;
  const std::uint64_t fileSize = cs->headerLength + imageBytes;
  std::uint8_t header[54 + 1024] = {};
  funcPutBMPHeader(header, cs->width, cs->height, depth, paletteBytes / 4, imageBytes, cs->densityX, cs->densityY);
  funcPutLE32(header + 34, static_cast<std::uint32_t>(imageBytes));
  for (std::uint32_t i = 0; i < paletteBytes / 4; ++i) {
    header[54 + 4 * i] = cs->palette[3 * i + 2];
    header[54 + 4 * i + 1] = cs->palette[3 * i + 1];
    header[54 + 4 * i + 2] = cs->palette[3 * i];
  }
  // A memory window never grows: it stays the smaller of the caller's
  // window and the file announced, and what does not fit is a short write.
  const std::int64_t end = cs->startOffset + static_cast<std::int64_t>(fileSize);
  if (cs->handle != -1 || end < cs->windowSize) cs->windowSize = end;
  const std::int64_t wrote = funcCompWrite(cs, header, static_cast<std::size_t>(cs->headerLength));
  int failure = 0;
  if (wrote != cs->headerLength) failure = kCodecShortWrite;
  else if (funcCompSeek(cs, cs->startOffset, SEEK_SET) == -1) failure = kCodecSeekFailed;
  if (failure != 0) {
    // A start that fails keeps nothing: its buffer goes with it.
    funcCodecFree(cs->outBuffer);
    cs->outBuffer = nullptr;
    return funcCodecFail(failure);
  }
  cs->lineFunc = funcBmpLine;
  funcSetCurrentComp(cs);
  return 0;
}

int funcBmpEnd(CompStruct* cs) {
  funcCodecFree(cs->outBuffer);
  cs->outBuffer = nullptr;
  if (funcCurrentComp() == cs) funcSetCurrentComp(nullptr);
  return 0;
}

int funcBmpReadHeader(DecompStruct* ds) {
  const std::uint8_t* h = ds->inputWindow;
  std::strcpy(ds->formatTag, "BMP");
  if (ds->windowFill < 26) return funcCodecFail(kCodecReadFailed);
  const std::uint32_t infoSize = funcGetLE32(h + 14);
  std::uint32_t fileSize = funcGetLE32(h + 2);
  const std::uint32_t dataOffset = funcGetLE32(h + 10);
  std::int64_t width, height;
  int depth;
  std::uint32_t entries, entryBytes, paletteAt;
  ds->bmp = BmpReadState{};
  // The Windows headers: 40 bytes, and the longer forms after it (52 and
  // 56 with channel masks, 108 and 124, "V4" and "V5", with colour space
  // data), which keep the first 40 bytes' layout.
  if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124) {
    if (ds->windowFill < 14 + infoSize) return funcCodecFail(kCodecReadFailed);
    width = static_cast<std::int32_t>(funcGetLE32(h + 18));
    height = static_cast<std::int32_t>(funcGetLE32(h + 22));
    depth = static_cast<int>(funcGetLE16(h + 28));
    const std::uint32_t compression = funcGetLE32(h + 30);
    // Rows stored top first: a negative height.
    if (height < 0) return funcCodecFail(kCodecBmpTopDown);
    paletteAt = 14 + infoSize;
    // Channel masks: in the header from 52 bytes on, else after it.
    if (compression == 3 && (depth == 16 || depth == 32)) {
      if (infoSize == 40) paletteAt += 12;
      if (ds->windowFill < paletteAt) return funcCodecFail(kCodecReadFailed);
      for (int k = 0; k < 3; ++k) ds->bmp.masks[k] = funcGetLE32(h + 54 + 4 * k);
      for (std::uint32_t m : ds->bmp.masks)
        if (!Contiguous(m)) return funcCodecFail(kCodecUnsupportedDepth);
    } else if (compression == 0 && depth == 16) {
      ds->bmp.masks[0] = 0x7C00;
      ds->bmp.masks[1] = 0x03E0;
      ds->bmp.masks[2] = 0x001F;
    } else if (compression == 0 && depth == 32) {
      ds->bmp.masks[0] = 0xFF0000;
      ds->bmp.masks[1] = 0x00FF00;
      ds->bmp.masks[2] = 0x0000FF;
    } else if (compression != 0) {
      return funcCodecFail(kCodecBmpCompressed);   // run-length coded, or JPEG and PNG inside
    }
    ds->dpi = static_cast<std::uint16_t>(funcGetLE32(h + 38) * 100ull / 3937);
    if (ds->headerCopy) std::memcpy(ds->headerCopy, h, 54);
    entryBytes = 4;
    const std::uint32_t used = funcGetLE32(h + 46);
    entries = depth <= 8 ? 1u << depth : 0;
    if (depth <= 8 && used > 0 && used < entries) entries = used;
  } else if (infoSize == 12) {
    width = funcGetLE16(h + 18);
    height = funcGetLE16(h + 20);
    depth = static_cast<int>(funcGetLE16(h + 24));
    if (ds->headerCopy) std::memcpy(ds->headerCopy, h, 26);
    entryBytes = 3;
    paletteAt = 26;
    entries = depth <= 8 ? 1u << depth : 0;
  } else {
    return funcCodecFail(kCodecBadGifCode);
  }
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
    return funcCodecFail(kCodecBadDimensions);
  ds->width = static_cast<std::uint16_t>(width);
  ds->height = static_cast<std::uint16_t>(height);
  ds->bmp.fileDepth = static_cast<std::uint16_t>(depth);
  // Masked pixels come out as RGB.
  if (depth == 16 || depth == 32) {
    if (infoSize == 12) return funcCodecFail(kCodecUnsupportedDepth);
    depth = 24;
  }
  ds->bitsPerPixel = static_cast<std::int16_t>(depth);
  if (!DepthOk(depth)) entries = 0;
  const std::uint32_t paletteEnd = paletteAt + entries * entryBytes;
  const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(ds->width) * ds->bmp.fileDepth + 31) / 32) * 4;
  // The pixel data begin where the header says, never inside the palette.
  std::uint32_t dataAt = paletteEnd;
  if (dataOffset != 0) {
    if (dataOffset < paletteEnd) return funcCodecFail(kCodecBadDataOffset);
    dataAt = dataOffset;
  }
  if (fileSize == 0) fileSize = static_cast<std::uint32_t>(rowBytes * static_cast<std::uint64_t>(ds->height) + dataAt);
  if (ds->handle == -1) {
    const std::int64_t end = ds->startOffset + static_cast<std::int64_t>(fileSize);
    if (end < ds->memSize) ds->memSize = end;
  } else {
    ds->memSize = fileSize;
  }

  if (ds->paletteOut && entries > 0) {
    // The first window (8192 bytes) always covers a whole palette: when it
    // ends first, so does the source.
    if (ds->windowFill < paletteEnd) return funcCodecFail(kCodecBadPalette);
    const std::uint8_t* p = ds->inputWindow + paletteAt;
    for (std::uint32_t i = 0; i < entries; ++i) {
      ds->paletteOut[3 * i] = p[entryBytes * i + 2];
      ds->paletteOut[3 * i + 1] = p[entryBytes * i + 1];
      ds->paletteOut[3 * i + 2] = p[entryBytes * i];
    }
    ds->colours = static_cast<std::int16_t>(entries);
    ds->paletteBuilt = 1;
  } else if (ds->paletteOut && depth == 24) {
    if (ds->channels == 0) ds->channels = 3;
    if (ds->colours == 0) ds->colours = 256;
    if (ds->outputKind == 1) {
      funcGrayPalette(1, ds->colours, nullptr, ds->paletteOut);
    } else {
      int colours = ds->colours;
      if (funcColorCubePalette(ds->channels, &colours, nullptr, ds->paletteOut) < 0) return -1;
    }
    ds->paletteBuilt = 1;
  } else if (ds->windowFill < paletteEnd) {
    return funcCodecFail(kCodecReadFailed);
  }
  ds->readPos = ds->startOffset + dataAt;
  return 1;
}

// The row readers of every depth (funcBmpRows1, funcBmpRows4,
// funcBmpRows8, funcBmpRows24) in one loop over the stored rows.
int funcBmpDecode(DecompStruct* ds) {
  const int depth = ds->bitsPerPixel;
  if (ds->outWidth == 0 && ds->firstColumn < ds->width) ds->outWidth = ds->width - ds->firstColumn;
  if (ds->outHeight == 0 && ds->firstRow < ds->height) ds->outHeight = ds->height - ds->firstRow;
  if (ds->outWidth == 0 || ds->outHeight == 0 || ds->firstColumn + ds->outWidth > ds->width ||
      ds->firstRow + ds->outHeight > ds->height) {
    ds->savedError = kCodecBadDimensions;
    return funcCodecFail(kCodecBadDimensions);
  }
  if (!DepthOk(depth)) {
    ds->savedError = kCodecUnsupportedDepth;
    return funcCodecFail(kCodecUnsupportedDepth);
  }
  const int fileDepth = ds->bmp.fileDepth ? ds->bmp.fileDepth : depth;
  if (!ReadableDepth(fileDepth) || (fileDepth != depth && depth != 24)) {
    ds->savedError = kCodecUnsupportedDepth;
    return funcCodecFail(kCodecUnsupportedDepth);
  }
  const std::uint32_t fileRow = ((static_cast<std::uint32_t>(ds->width) * fileDepth + 31) / 32) * 4;
  const bool rgb = depth == 24;
  const bool mapped = rgb && ds->outputKind != 3 && ds->outputKind != 4;
  const std::size_t outRowBytes = rgb ? 3u * ds->outWidth : ds->width;
  ReaderMap map{};
  std::uint8_t* indexRows = nullptr;
  int code = 0;
  auto fail = [&](int c) {
    code = c;
    return c;
  };

  if (!funcWindowAlloc(ds, 8192 + 32 + 2 * static_cast<std::size_t>(fileRow)))
    fail(kCodecNoMemory);
  if (!code) {
    ds->rowBuffer = static_cast<std::uint8_t*>(funcCodecAlloc(8 * outRowBytes + 32));
    if (ds->rowBuffer == nullptr) fail(kCodecNoMemory);
  }
  if (!code && mapped) {
    indexRows = static_cast<std::uint8_t*>(funcCodecAlloc(8u * ds->outWidth + 32));
    if (indexRows == nullptr)
      fail(kCodecNoMemory);
    else if (funcReaderMapInit(ds, &map, ds->outWidth) < 0)
      fail(funcGetCodecError());
  }
  if (!code) {
    const std::int64_t at =
        ds->readPos + static_cast<std::int64_t>(ds->height - ds->firstRow - ds->outHeight) * fileRow;
    if (funcDecompSeek(ds, at, SEEK_SET) == -1) fail(kCodecSeekFailed);
  }
  ds->rowsPerBatch = 8;
  ds->batchRowBytes = fileRow;
  ds->rowCounter = static_cast<std::uint16_t>(ds->firstRow + ds->outHeight);
  int left = ds->outHeight;
  while (!code && left > 0) {
    const int n = left < 8 ? left : 8;
    for (int j = 0; j < n && !code; ++j) {
      if (funcWindowEnsure(ds, fileRow) < fileRow) {
        fail(kCodecReadFailed);
        break;
      }
      const std::uint8_t* in = ds->inputWindow + ds->windowPos;
      std::uint8_t* out = ds->rowBuffer + static_cast<std::size_t>(n - 1 - j) * outRowBytes;
      switch (fileDepth) {
        case 1:
          for (std::uint32_t x = 0; x < ds->width; ++x) out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
          break;
        case 4:
          for (std::uint32_t x = 0; x < ds->width; ++x)
            out[x] = (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
          break;
        case 8:
          std::memcpy(out, in, ds->width);
          break;
        case 16:
        case 32: {
          const std::uint32_t* m = ds->bmp.masks;
          for (std::uint32_t x = 0; x < ds->outWidth; ++x) {
            const std::uint32_t at = ds->firstColumn + x;
            const std::uint32_t px = fileDepth == 16 ? funcGetLE16(in + 2 * at) : funcGetLE32(in + 4 * at);
            out[3 * x] = Channel(px, m[0]);
            out[3 * x + 1] = Channel(px, m[1]);
            out[3 * x + 2] = Channel(px, m[2]);
          }
          break;
        }
        default:
          for (std::uint32_t x = 0; x < ds->outWidth; ++x) {
            const std::uint8_t* p = in + 3u * (ds->firstColumn + x);
            out[3 * x] = p[2];
            out[3 * x + 1] = p[1];
            out[3 * x + 2] = p[0];
          }
          break;
      }
      ds->windowPos += fileRow;
    }
    if (code) break;
    ds->rowCounter = static_cast<std::uint16_t>(ds->rowCounter - n);
    if (!rgb) {
      if (funcDeliverCropped(ds, n) < 0) fail(kCodecCallbackFailed);
    } else {
      unsigned char* rows = ds->rowBuffer;
      if (mapped) {
        funcReaderMapRows(ds, &map, n, ds->rowBuffer, indexRows);
        rows = indexRows;
      }
      ds->outRow = static_cast<std::uint16_t>(ds->rowCounter - ds->firstRow);
      ds->callbackResult =
          ds->rowCallback(0, ds->outRow, ds->outWidth, ds->outRow + n, rows, ds->userData);
      if (ds->callbackResult != 0) fail(kCodecCallbackFailed);
    }
    left -= n;
  }
  funcReaderMapFree(&map);
  funcCodecFree(indexRows);
  funcCodecFree(ds->rowBuffer);
  ds->rowBuffer = nullptr;
  funcWindowFree(ds);
  if (code) {
    ds->savedError = code;
    return funcCodecFail(code);
  }
  return 0;
}
