// Output and input of the codec through a descriptor or a memory window,
// row sizes and the crop of decoded rows.
#include "codecs/multiformat/codec_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "codecs/bit_reverse.h"
#include "codecs/multiformat/codec_error.h"
#include "platform/files.h"

namespace {

CompStruct* gCurrentComp = nullptr;

// A memory seek lands inside [0, size).
std::int64_t MemorySeek(std::int64_t size, std::int64_t* pos, std::int64_t offset, int whence) {
  std::int64_t target;
  if (whence == SEEK_SET)
    target = offset;
  else if (whence == SEEK_END)
    target = size + offset;
  else
    return -1;
  if (target < 0 || target >= size) return -1;
  *pos = target;
  return target;
}

// The runtime's calls take unsigned counts; large transfers go in pieces.
constexpr std::size_t kMaxChunk = 1u << 30;

}  // namespace

void funcSetCurrentComp(CompStruct* cs) { gCurrentComp = cs; }
CompStruct* funcCurrentComp() { return gCurrentComp; }

void* funcCodecAlloc(std::size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }
void funcCodecFree(void* p) { std::free(p); }

std::int64_t funcFileSeekTo(int fd, std::int64_t offset, int whence) {
  if (fd < 0) return -1;
  if (offset > std::numeric_limits<long>::max() || offset < std::numeric_limits<long>::min())
    return -1;
  long r = win::_lseek(fd, static_cast<long>(offset), whence);
  return r < 0 ? -1 : r;
}

std::int64_t funcFileRead(int fd, void* buffer, std::size_t count) {
  if (fd == -1) return 0;
  std::size_t done = 0;
  auto* p = static_cast<unsigned char*>(buffer);
  while (done < count) {
    std::size_t want = count - done < kMaxChunk ? count - done : kMaxChunk;
    int r = win::_read(fd, p + done, static_cast<unsigned>(want));
    if (r < 0) return done ? static_cast<std::int64_t>(done) : -1;
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t funcFileWrite(int fd, const void* buffer, std::size_t count) {
  std::size_t done = 0;
  auto* p = static_cast<const unsigned char*>(buffer);
  while (done < count) {
    std::size_t want = count - done < kMaxChunk ? count - done : kMaxChunk;
    int r = win::_write(fd, p + done, static_cast<unsigned>(want));
    if (r < 0) return done ? static_cast<std::int64_t>(done) : -1;
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t funcCompSeek(CompStruct* cs, std::int64_t offset, int whence) {
  if (cs->handle == -1) return MemorySeek(cs->windowSize, &cs->writePos, offset, whence);
  return funcFileSeekTo(cs->handle, offset, whence);
}

std::int64_t funcCompWrite(CompStruct* cs, const void* bytes, std::size_t count) {
  if (cs->handle == -1) {
    std::int64_t room = cs->windowSize - cs->writePos;
    if (room <= 0 || cs->memBase == nullptr) return 0;
    std::size_t n = count < static_cast<std::uint64_t>(room) ? count : static_cast<std::size_t>(room);
    std::memcpy(cs->memBase + cs->writePos, bytes, n);
    cs->writePos += static_cast<std::int64_t>(n);
    return static_cast<std::int64_t>(n);
  }
  std::int64_t r = funcFileWrite(cs->handle, bytes, count);
  if (r > 0) cs->writePos += r;
  return r;
}

std::int64_t funcDecompPeek(DecompStruct* ds, void* buffer, std::size_t count) {
  std::int64_t got;
  if (ds->handle == -1) {
    std::int64_t left = ds->memSize - ds->readPos;
    if (left <= 0 || ds->memBase == nullptr || ds->readPos < 0) return 0;
    std::size_t n = count < static_cast<std::uint64_t>(left) ? count : static_cast<std::size_t>(left);
    std::memcpy(buffer, ds->memBase + ds->readPos, n);
    got = static_cast<std::int64_t>(n);
  } else {
    got = funcFileRead(ds->handle, buffer, count);
  }
  if (ds->bitsReversed && got > 0) funcReverseBits(static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(got));
  return got;
}

std::int64_t funcDecompRead(DecompStruct* ds, void* buffer, std::size_t count) {
  std::int64_t r = funcDecompPeek(ds, buffer, count);
  if (r > 0) ds->readPos += r;
  return r;
}

std::int64_t funcDecompSeek(DecompStruct* ds, std::int64_t offset, int whence) {
  if (ds->handle == -1) return MemorySeek(ds->memSize, &ds->readPos, offset, whence);
  std::int64_t r = funcFileSeekTo(ds->handle, offset, whence);
  if (r >= 0) ds->readPos = r;
  return r;
}

std::int64_t funcDecompLength(DecompStruct* ds) {
  if (ds->handle == -1) return ds->memSize;
  long here = win::_lseek(ds->handle, 0, SEEK_CUR);
  long end = win::_lseek(ds->handle, 0, SEEK_END);
  if (here >= 0) win::_lseek(ds->handle, here, SEEK_SET);
  return end < 0 ? -1 : end;
}

bool funcWindowAlloc(DecompStruct* ds, std::size_t capacity) {
  funcWindowFree(ds);
  ds->inputWindow = static_cast<std::uint8_t*>(funcCodecAlloc(capacity));
  if (ds->inputWindow == nullptr) return false;
  ds->inputCapacity = static_cast<std::uint32_t>(capacity);
  ds->windowSize = kCodecWindowSize;
  ds->windowPos = ds->windowFill = 0;
  return true;
}

void funcWindowFree(DecompStruct* ds) {
  funcCodecFree(ds->inputWindow);
  ds->inputWindow = nullptr;
  ds->inputCapacity = 0;
  ds->windowPos = ds->windowFill = 0;
}

std::size_t funcWindowEnsure(DecompStruct* ds, std::size_t want) {
  std::size_t unread = ds->windowFill - ds->windowPos;
  if (unread >= want || ds->inputWindow == nullptr) return unread;
  if (ds->windowPos > 0) {
    std::memmove(ds->inputWindow, ds->inputWindow + ds->windowPos, unread);
    ds->windowPos = 0;
    ds->windowFill = static_cast<std::uint32_t>(unread);
  }
  while (ds->windowFill < want && ds->windowFill < ds->inputCapacity) {
    std::int64_t got =
        funcDecompRead(ds, ds->inputWindow + ds->windowFill, ds->inputCapacity - ds->windowFill);
    if (got <= 0) break;
    ds->windowFill += static_cast<std::uint32_t>(got);
  }
  return ds->windowFill - ds->windowPos;
}

bool funcWindowSync(DecompStruct* ds) {
  const std::int64_t after = ds->startOffset + ds->windowFill;
  if (ds->handle == -1) {
    ds->readPos = after;
    return true;
  }
  if (funcFileSeekTo(ds->handle, after, SEEK_SET) == -1) return false;
  ds->readPos = after;
  return true;
}

std::int64_t funcWindowTell(const DecompStruct* ds) {
  return ds->readPos - static_cast<std::int64_t>(ds->windowFill - ds->windowPos);
}

bool funcWindowSkip(DecompStruct* ds, std::uint64_t count) {
  while (count > 0) {
    std::size_t have = funcWindowEnsure(ds, 1);
    if (have == 0) return false;
    const std::size_t step = count < have ? static_cast<std::size_t>(count) : have;
    ds->windowPos += static_cast<std::uint32_t>(step);
    count -= step;
  }
  return true;
}

std::uint64_t funcImageBytes(std::uint32_t width, std::uint32_t height, int depth) {
  std::uint64_t px = static_cast<std::uint64_t>(width) * height;
  switch (depth) {
    case 1: return px / 8;
    case 4: return px / 2;
    case 8: return px;
    default: return 0;
  }
}

std::uint32_t funcRowBytes(std::uint32_t w, int depth, int kind) {
  std::uint32_t packed;
  switch (depth) {
    case 1: packed = (w + 7) / 8; break;
    case 4: packed = (w + 1) / 2; break;
    case 8: packed = w; break;
    case 24: packed = 3 * w; break;
    default: return 0;
  }
  switch (kind) {
    case 0: return packed;
    case 1: return (packed + 3) & ~3u;
    case 2:
      switch (depth) {
        case 1: return (packed + 1) & ~1u;
        case 4: return (w + 15) / 16 * 8;
        case 8: return (w + 1) & ~1u;
        default: return (packed + 3) & ~3u;
      }
    default: return 0;
  }
}

int funcCropRows(DecompStruct* ds, int n) {
  const int t = ds->firstRow;
  const int c = ds->rowCounter;
  const int d = c + n;
  const int bottom = t + ds->outHeight;
  const int e = bottom < d ? bottom : d;
  if (c >= e || d <= t) return 0;
  const int skip = c >= t ? 0 : t - c;
  const int kept = e - c - skip;
  ds->outRow = static_cast<std::uint16_t>(c >= t ? c - t : 0);
  if (skip == 0 && ds->width == ds->outWidth) return kept;
  for (int i = 0; i < kept; ++i)
    std::memmove(ds->rowBuffer + static_cast<std::size_t>(i) * ds->outWidth,
                 ds->rowBuffer + static_cast<std::size_t>(i + skip) * ds->width + ds->firstColumn,
                 ds->outWidth);
  return kept;
}

int funcDeliverCropped(DecompStruct* ds, int rows) {
  int kept = funcCropRows(ds, rows);
  if (kept <= 0) return 0;
  ds->callbackResult = ds->rowCallback(0, ds->outRow, ds->outWidth, ds->outRow + kept,
                                       ds->rowBuffer, ds->userData);
  if (ds->callbackResult != 0) return funcCodecFail(kCodecCallbackFailed);
  return 0;
}
