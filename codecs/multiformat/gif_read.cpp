// GIF reader: the first image of a GIF87a or GIF89a file, interlaced or
// not, and the list of a file's images.
#include <cstdio>
#include <cstring>

#include "codecs/byte_order.h"
#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_formats.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/gif_read.h"
#include "codecs/multiformat/lzw_engine.h"

namespace {

// Skips data sub-blocks up to and including the terminator.
bool SkipSubBlocks(DecompStruct* ds) {
  for (;;) {
    if (funcWindowEnsure(ds, 1) == 0) return false;
    const std::uint8_t len = ds->inputWindow[ds->windowPos++];
    if (len == 0) return true;
    if (!funcWindowSkip(ds, len)) return false;
  }
}

// funcGifFindImage, and the walk of the image list: the blocks from the
// window position, 1 at an image descriptor (the window at its ','), -1
// at the trailer, 0 at anything else or at the end of the source. With
// `records`, every image met is recorded and skipped until the trailer.
int Walk(DecompStruct* ds, GifImageRecord* records, int capacity, int* count) {
  for (;;) {
    if (funcWindowEnsure(ds, 13) == 0) return 0;
    const std::uint8_t b = ds->inputWindow[ds->windowPos];
    if (b == ';') return -1;
    if (b == ',') {
      if (records == nullptr) return 1;
      if (funcWindowEnsure(ds, 10) < 10) return 0;
      const std::uint8_t* d = ds->inputWindow + ds->windowPos;
      if (*count < capacity) {
        GifImageRecord& r = records[*count];
        r.filePosition = static_cast<std::uint32_t>(funcWindowTell(ds));
        r.width = static_cast<std::uint16_t>(funcGetLE16(d + 5));
        r.height = static_cast<std::uint16_t>(funcGetLE16(d + 7));
        r.depth = static_cast<std::uint16_t>((d[9] & 7) + 1);
        r.unused = 0;
      }
      ++*count;
      const std::uint32_t local = (d[9] & 0x80) ? 3u << ((d[9] & 7) + 1) : 0;
      // descriptor, local table, code size byte, data
      if (!funcWindowSkip(ds, 10 + local + 1) || !SkipSubBlocks(ds)) return 0;
      continue;
    }
    if (b == '!') {
      if (funcWindowEnsure(ds, 2) < 2) return 0;
      ds->windowPos += 2;   // introducer and label; every extension is sub-blocks
      if (!SkipSubBlocks(ds)) return 0;
      continue;
    }
    return 0;
  }
}

int Fail(DecompStruct* ds, int code) {
  ds->savedError = code;
  return funcCodecFail(code);
}

}  // namespace

int funcGifReadHeader(DecompStruct* ds) {
  const std::uint8_t* h = ds->inputWindow;
  if (ds->windowFill < 13) return funcCodecFail(kCodecReadFailed);
  std::memset(ds->formatTag, 0, sizeof ds->formatTag);
  std::memcpy(ds->formatTag, h, 6);
  ds->bitsPerPixel = static_cast<std::int16_t>((h[10] & 7) + 1);
  ds->colours = static_cast<std::int16_t>(1 << ds->bitsPerPixel);
  if (ds->headerCopy) std::memcpy(ds->headerCopy, h, 13);
  const std::uint32_t global = (h[10] & 0x80) ? 3u * ds->colours : 0;
  if (ds->windowFill < 13 + global) return funcCodecFail(kCodecReadFailed);
  if (global && ds->paletteOut) {
    std::memcpy(ds->paletteOut, h + 13, global);
    ds->paletteBuilt = 1;
  }
  if (!funcWindowSync(ds)) return funcCodecFail(kCodecSeekFailed);
  ds->windowPos = 13 + global;
  int none = 0;
  if (Walk(ds, nullptr, 0, &none) != 1) return funcCodecFail(kCodecGifNoImage);
  if (funcWindowEnsure(ds, 10) < 10) return funcCodecFail(kCodecReadFailed);
  const std::uint8_t* d = ds->inputWindow + ds->windowPos;
  const std::uint32_t w = funcGetLE16(d + 5), hgt = funcGetLE16(d + 7);
  const std::uint8_t packed = d[9];
  ds->windowPos += 10;
  if (w == 0 || hgt == 0) return funcCodecFail(kCodecBadDimensions);
  ds->width = static_cast<std::uint16_t>(w);
  ds->height = static_cast<std::uint16_t>(hgt);
  ds->gifInterlaced = (packed & 0x40) ? 1 : 0;
  if (packed & 0x80) {
    ds->bitsPerPixel = static_cast<std::int16_t>((packed & 7) + 1);
    ds->colours = static_cast<std::int16_t>(1 << ds->bitsPerPixel);
    const std::uint32_t local = 3u * ds->colours;
    if (funcWindowEnsure(ds, local) < local) return funcCodecFail(kCodecBadPalette);
    if (ds->paletteOut) {
      std::memcpy(ds->paletteOut, ds->inputWindow + ds->windowPos, local);
      ds->paletteBuilt = 1;
    }
    ds->windowPos += local;
  }
  ds->readPos = funcWindowTell(ds);
  return 1;
}

int funcGifDecode(DecompStruct* ds) {
  if (ds->outWidth == 0 && ds->firstColumn < ds->width) ds->outWidth = ds->width - ds->firstColumn;
  if (ds->outHeight == 0 && ds->firstRow < ds->height) ds->outHeight = ds->height - ds->firstRow;
  if (ds->outWidth == 0 || ds->outHeight == 0 || ds->firstColumn + ds->outWidth > ds->width ||
      ds->firstRow + ds->outHeight > ds->height)
    return Fail(ds, kCodecBadDimensions);
  int code = 0;
  if (!funcWindowAlloc(ds, kCodecWindowSize + 332)) code = kCodecNoMemory;
  if (!code && funcDecompSeek(ds, ds->readPos, SEEK_SET) == -1) code = kCodecSeekFailed;
  int minCodeSize = 0;
  if (!code) {
    if (funcWindowEnsure(ds, 1) == 0)
      code = kCodecReadFailed;
    else
      minCodeSize = ds->inputWindow[ds->windowPos++];
  }
  // The codes follow the minimum code size of the data, whatever the
  // colour tables say.
  if (!code && (minCodeSize < 2 || minCodeSize > 11)) code = kCodecBadGifCode;
  const bool interlaced = ds->gifInterlaced != 0;
  if (!code && funcLzwStart(ds, minCodeSize, true, interlaced ? 1 : 8) < 0) code = funcGetCodecError();
  ds->rowsPerBatch = interlaced ? 1 : 8;
  ds->batchRowBytes = ds->width;
  const int rows = (!interlaced && ds->outHeight != ds->height) ? ds->firstRow + ds->outHeight : ds->height;
  if (!code && interlaced) {
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4 && !code; ++pass) {
      for (int y = kStart[pass]; y < rows && !code; y += kStep[pass]) {
        if (funcLzwRows(ds, 1) < 0) {
          code = funcGetCodecError();
          break;
        }
        ds->rowCounter = static_cast<std::uint16_t>(y);
        if (funcDeliverCropped(ds, 1) < 0) code = kCodecCallbackFailed;
      }
    }
  } else if (!code) {
    ds->rowCounter = 0;
    for (int left = rows; left > 0 && !code;) {
      const int n = left < 8 ? left : 8;
      if (funcLzwRows(ds, n) < 0) {
        code = funcGetCodecError();
        break;
      }
      if (funcDeliverCropped(ds, n) < 0) code = kCodecCallbackFailed;
      ds->rowCounter = static_cast<std::uint16_t>(ds->rowCounter + n);
      left -= n;
    }
  }
  funcLzwFree(ds);
  funcWindowFree(ds);
  return code ? Fail(ds, code) : 0;
}

int funcGifListImages(DecompStruct* ds, GifImageRecord* records, int capacity) {
  funcSetCodecError(kCodecOk);
  if (ds == nullptr) return funcCodecFail(kCodecNullContext);
  if (ds->handle == -1) return funcCodecFail(kCodecBadHandle);
  if (funcDecompSeek(ds, ds->startOffset, SEEK_SET) == -1) return funcCodecFail(kCodecSeekFailed);
  if (!funcWindowAlloc(ds, kCodecWindowSize + 332)) return funcCodecFail(kCodecNoMemory);
  int code = 0, count = 0;
  if (funcWindowEnsure(ds, 13) < 13) {
    code = kCodecReadFailed;
  } else if (std::memcmp(ds->inputWindow, "GIF", 3) != 0) {
    code = kCodecBadHeaderId;
  } else {
    const std::uint8_t packed = ds->inputWindow[10];
    const std::uint32_t global = (packed & 0x80) ? 3u << ((packed & 7) + 1) : 0;
    if (!funcWindowSkip(ds, 13 + global)) code = kCodecReadFailed;
    else Walk(ds, records, capacity, &count);
  }
  funcWindowFree(ds);
  return code ? funcCodecFail(code) : count;
}
