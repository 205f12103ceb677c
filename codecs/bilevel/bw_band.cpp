// The band decoder: input windows, row decoding, horizontal scaling by a
// column map, vertical phase, OR into the band, and band rotation.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "codecs/bilevel/bw_decoder.h"
#include "codecs/bilevel/bw_view.h"
#include "platform/files.h"

namespace {

constexpr std::uint32_t kSentinelBytes = 16;  // 8 pairs behind the buffer
constexpr std::uint32_t kInputSlack = 64;     // sentinels and read-ahead
constexpr std::uint32_t kMaxWidth = 128000;

// Writes up to 8 pairs 0x00 0x01 at `p`, never more than `room` bytes.
void padPairs(std::uint8_t* p, std::int64_t room) {
  for (std::int64_t i = 0; i < 16 && i < room; ++i) p[i] = (i & 1) ? 0x01 : 0x00;
}

bool isStrip(const BWView* v) { return (v->compression & BWCompStripTable) != 0; }
BWStripTable* stripTable(const BWView* v) { return reinterpret_cast<BWStripTable*>(v->source); }

std::size_t listEntries(std::uint32_t width) { return static_cast<std::size_t>(width) + 16; }

void resetList(std::int32_t* list, std::uint32_t width) {
  BWResetChanges(list, static_cast<int>(width), 8);
}

// Reads `length` bytes of the file at `offset` (seek first when asked).
int readFile(int fd, std::uint8_t* dst, int length, bool seek, std::uintptr_t offset) {
  if (seek) {
    const long want = static_cast<long>(offset);
    if (win::_lseek(fd, want, SEEK_SET) != want) return 0;
  }
  if (length <= 0) return 0;
  return win::_read(fd, dst, static_cast<unsigned>(length));
}

void rotateInPlace(BWView* v) {
  const std::size_t bytes = static_cast<std::size_t>(v->rowBytes) * v->bandRows;
  BWRotateBand(v, v->band, v->rotateBuffer, bytes);
  std::memcpy(v->band, v->rotateBuffer, bytes);
}

// Slides the input window by one chunk, or switches to the next strip at
// its first row. Answers whether the window moved.
bool slideOnce(BWView* v);

// Keeps the input window ahead of the reader: at least inputSize -
// chunkSize bytes, however small the chunk.
void refill(BWView* v) {
  while (slideOnce(v)) {
  }
}

bool slideOnce(BWView* v) {
  if (v->pageDone) return false;
  const std::uint32_t chunk = v->chunkSize;
  if (isStrip(v)) {
    BWStripTable* t = stripTable(v);
    if (std::uint64_t{v->line} >= std::uint64_t{v->stripFirstLine} + t->rowsPerStrip) {
      // Every strip is coded on its own.
      t->currentStrip = v->line / t->rowsPerStrip;
      v->stripFirstLine = t->currentStrip * t->rowsPerStrip;
      v->lastRead = BWReadStrip(v->fd, v->input, static_cast<int>(v->inputSize), v->fillOrder, t, 1);
      v->inputPos = 0;
      v->bitBuffer = v->bitCount = 0;
      resetList(v->curChanges, v->imageWidth);
      resetList(v->refChanges, v->imageWidth);
      return false;
    }
    if (v->inputPos < chunk) return false;
    std::memmove(v->input, v->input + chunk, v->inputSize - chunk);
    v->inputPos -= chunk;
    std::uint8_t* tail = v->input + v->inputSize - chunk;
    if (t->stripBytesLeft > 0)
      v->lastRead = BWReadStrip(v->fd, tail, static_cast<int>(chunk), v->fillOrder, t, 0);
    else
      padPairs(tail, chunk);  // the strip is all in; nothing stale behind it
    return true;
  }
  if (v->inputPos < chunk) return false;
  std::memmove(v->input, v->input + chunk, v->inputSize - chunk);
  v->inputPos -= chunk;
  std::uint8_t* tail = v->input + v->inputSize - chunk;
  if (v->lastRead == static_cast<std::int32_t>(chunk))
    v->lastRead = BWReadInput(v->fd, tail, static_cast<int>(chunk), static_cast<int>(v->fillOrder),
                              0, 0, &v->bytesLeft, &v->memCursor);
  else
    padPairs(tail, chunk);
  return true;
}

int decodeRow(BWView* v) {
  const int lineOnPage = static_cast<int>(isStrip(v) ? v->line - v->stripFirstLine : v->line);
  return BWDecodeLine(static_cast<int>(v->compression), v->refChanges, v->curChanges,
                      static_cast<int>(v->imageWidth), lineOnPage, v->input, &v->inputPos,
                      &v->bitBuffer, &v->bitCount);
}

bool tolerated(const BWView* v) {
  return (v->compression & 0xFF) == BWCompMH && v->inputPos >= v->chunkSize && v->line < 8;
}

// ORs the current row, scaled when the view needs it, into `row`. A page
// that stores black as 0 is turned round first, on the page's own width:
// its black runs are then scaled, kept thin and ORed as any page's are,
// and the output right of the page stays white.
void drawRow(BWView* v, std::uint8_t* row) {
  const std::int32_t* list = v->curChanges;
  if (v->turnedChanges) {
    BWInvertChanges(v->curChanges, static_cast<int>(v->imageWidth), v->turnedChanges);
    list = v->turnedChanges;
  }
  int width = static_cast<int>(v->imageWidth);  // the list's terminator
  // At 1:1 from the left edge the column map is the identity for every
  // position of the row (the output is at least as wide), so the list
  // serves as it is.
  if (!(v->originX == 0 && v->zoomX == 2048 && v->outWidth >= v->imageWidth)) {
    if (v->renderFlags & BWRenderKeepThin)
      BWScaleChangesKeepThin(v->columnMap, list, v->refChanges, static_cast<int>(v->imageWidth),
                             static_cast<int>(v->outWidth), static_cast<int>(v->originX));
    else
      BWScaleChanges(v->columnMap, list, v->refChanges, static_cast<int>(v->imageWidth),
                     static_cast<int>(v->outWidth), static_cast<int>(v->originX));
    list = v->refChanges;
    width = static_cast<int>(v->outWidth);
  }
  BWOrRuns(row, list, width);
}

void failInit(BWView* v) { BWDecompFree(v); }

template <bool kKeepThin>
void scaleChanges(const std::int32_t* map, const std::int32_t* list, std::int32_t* out,
                  int imageWidth, int outWidth, int originX) {
  int k = 0;
  while (list[k] < imageWidth && list[k + 1] <= originX) k += 2;
  int n = 0;
  for (;; k += 2) {
    const int s = list[k];
    if (s >= imageWidth) break;
    const int e = std::min(list[k + 1], imageWidth);
    if (e == s) continue;  // a run of 0 is no run, even kept thin
    const int ms = map[s];
    int me = map[e];
    if (ms >= outWidth) break;
    if (me <= ms) {
      if (!kKeepThin) {
        if (e >= imageWidth) break;
        continue;
      }
      me = ms + 1;
    }
    if (n > 0 && ms <= out[n - 1]) {
      out[n - 1] = std::max(out[n - 1], me);
    } else {
      out[n++] = ms;
      out[n++] = me;
    }
    if (e >= imageWidth || me >= outWidth) break;
  }
  for (int i = 0; i < 4; ++i) out[n + i] = outWidth;
}

// 64-bit spread of a byte: byte j holds bit 0 set when pixel j is black.
struct Spread {
  std::uint64_t s[256];
  constexpr Spread() : s{} {
    for (unsigned v = 0; v < 256; ++v) {
      std::uint64_t x = 0;
      for (int j = 0; j < 8; ++j)
        if (v & (0x80u >> j)) x |= std::uint64_t{1} << (8 * j);
      s[v] = x;
    }
  }
};
constexpr Spread kSpread{};

}  // namespace

int BWReadInput(int fd, std::uint8_t* destination, int length, int fillOrder, int seek,
                std::uintptr_t offset, std::int32_t* bytesLeft, std::uintptr_t* memCursor) {
  if (length <= 0) return 0;
  const std::int32_t left = *bytesLeft > 0 ? *bytesLeft : 0;
  const int n = std::min(length, left);
  *bytesLeft = left - n;
  int got;
  if (fd == -1) {
    if (seek) *memCursor = offset;
    if (n > 0) std::memcpy(destination, reinterpret_cast<const void*>(*memCursor), n);
    *memCursor += static_cast<std::uintptr_t>(n);
    got = n;
  } else {
    got = readFile(fd, destination, n, seek != 0, offset);
    if (got < 0) {
      // A failed read ends the data like a short one.
      padPairs(destination, length);
      return -1;
    }
  }
  if (fillOrder && got > 0) BWReverseBits(destination, static_cast<std::size_t>(got));
  if (got < length) padPairs(destination + got, length - got);
  return got;
}

int BWReadStrip(int fd, std::uint8_t* destination, int length, int fillOrder, BWStripTable* t,
                int restart) {
  if (length <= 0) return 0;
  if (restart) t->stripBytesLeft = 0;
  const bool memory = t->sourceKind == 1;
  bool seek = false;
  std::uintptr_t at = 0;
  if (t->stripBytesLeft == 0) {
    if (t->currentStrip > t->lastStrip) {
      padPairs(destination, length);
      return std::min(length, 16);
    }
    t->stripBytesLeft = t->byteCounts[t->currentStrip];
    at = t->offsets[t->currentStrip];
    if (memory) t->memCursor = at;
    seek = true;
  } else if (!memory) {
    at = t->offsets[t->currentStrip] + t->byteCounts[t->currentStrip] - t->stripBytesLeft;
    seek = true;
  }
  const int n = static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(length),
                                                         t->stripBytesLeft));
  int got;
  if (memory) {
    if (n > 0) std::memcpy(destination, reinterpret_cast<const void*>(t->memCursor), n);
    t->memCursor += static_cast<std::uintptr_t>(n);
    got = n;
  } else {
    got = readFile(fd, destination, n, seek, at);
  }
  if (got < n) t->stripBytesLeft = 0;  // a failed or short read ends the strip
  else t->stripBytesLeft -= static_cast<std::uint32_t>(got);
  if (t->stripBytesLeft == 0) ++t->currentStrip;
  if (got < 0) got = 0;
  if (fillOrder && got > 0) BWReverseBits(destination, static_cast<std::size_t>(got));
  if (got < length) padPairs(destination + got, length - got);
  return got;
}

int BWBuildColumnMap(std::int32_t* map, int imageWidth, int outWidth, int zoom, int origin) {
  if (imageWidth < 0 || imageWidth > static_cast<int>(kMaxWidth)) return 1;
  if (origin < 0 || origin >= imageWidth) return 2;
  if (zoom < 1 || zoom > 32767) return 3;
  if (outWidth < 0 || outWidth > static_cast<int>(kMaxWidth)) return 4;
  for (int i = 0; i <= imageWidth; ++i) {
    if (i < origin) {
      map[i] = 0;
      continue;
    }
    const std::int64_t m = (1024 + static_cast<std::int64_t>(i - origin) * zoom) / 2048;
    map[i] = static_cast<std::int32_t>(std::min<std::int64_t>(m, outWidth));
  }
  return 0;
}

void BWScaleChanges(const std::int32_t* map, const std::int32_t* list, std::int32_t* out,
                    int imageWidth, int outWidth, int originX) {
  scaleChanges<false>(map, list, out, imageWidth, outWidth, originX);
}

void BWScaleChangesKeepThin(const std::int32_t* map, const std::int32_t* list, std::int32_t* out,
                            int imageWidth, int outWidth, int originX) {
  scaleChanges<true>(map, list, out, imageWidth, outWidth, originX);
}

namespace {

// ORs the 64 pixels of `bits` (the leftmost in the top bit) into the row
// from byte `at`, without going past its `rowBytes`.
inline void orWord(std::uint8_t* row, std::size_t at, std::uint64_t bits, std::size_t rowBytes) {
  if (at + 8 <= rowBytes) {
    std::uint64_t w;
    std::memcpy(&w, row + at, 8);
    w |= __builtin_bswap64(bits);
    std::memcpy(row + at, &w, 8);
    return;
  }
  for (std::size_t i = 0; at + i < rowBytes; ++i)
    row[at + i] |= static_cast<std::uint8_t>(bits >> (56 - 8 * i));
}

}  // namespace

namespace {

// A run of a list cut to the row: its pixels s .. e - 1, the words of its
// first and last pixel, and its bits in those words. `empty` for a run
// of 0 (two equal changes).
struct RowRun {
  int s, e;
  std::size_t first, last;
  std::uint64_t head, tail;
  bool empty;
  RowRun(const std::int32_t* pair, int width)
      : s(std::max(pair[0], 0)), e(std::min(pair[1], width)), first(0), last(0), head(0), tail(0), empty(e <= s) {
    if (empty) return;
    first = static_cast<std::size_t>(s) >> 6;
    last = static_cast<std::size_t>(e - 1) >> 6;
    head = ~std::uint64_t{0} >> (s & 63);
    tail = ~std::uint64_t{0} << (63 - ((e - 1) & 63));
  }
};

// The general form: the runs are gathered in one 64-bit word of the row at
// a time, which goes to memory when a run leaves it; the words a long run
// covers whole are filled. Takes any list, in any order.
void orRunsByWord(std::uint8_t* row, const std::int32_t* list, int width) {
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::size_t word = 0;
  std::uint64_t bits = 0;
  for (int k = 0; list[k] < width; k += 2) {
    const RowRun run(list + k, width);
    if (run.empty) continue;  // a run of 0
    const std::size_t first = run.first, last = run.last;
    const std::uint64_t head = run.head, tail = run.tail;
    if (first != word) {
      if (bits) orWord(row, 8 * word, bits, rowBytes);
      word = first;
      bits = 0;
    }
    if (first == last) {
      bits |= head & tail;
      continue;
    }
    orWord(row, 8 * word, bits | head, rowBytes);
    if (last > first + 1) std::memset(row + 8 * (first + 1), 0xFF, 8 * (last - first - 1));
    word = last;
    bits = tail;
  }
  if (bits) orWord(row, 8 * word, bits, rowBytes);
}

// All ones when `b` holds, else 0.
inline std::uint64_t mask(bool b) { return std::uint64_t{0} - static_cast<std::uint64_t>(b); }

// Rows up to this wide are gathered in words on the stack, a bit of one
// register telling the words that hold pixels.
constexpr int kGatherWidth = 63 * 64;

}  // namespace

// Runs that start in order (each in the word of the one before or further
// right, as the decoders and the scalers give them) are gathered in words
// of 64 pixels without a branch on where they start: each run's bits are
// ORed into the word in hand, or start a new one, chosen by a mask, and the
// word is stored every run. Only a run over two words or more takes a
// branch. The words stored then go into the row. A run that starts left
// of the word in hand, and rows wider than the words on the stack, go
// through the word-by-word form.
void BWOrRuns(std::uint8_t* row, const std::int32_t* list, int width) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "row words are put together little-endian");
  if (list[0] >= width) return;  // a white row
  if (width > kGatherWidth) return orRunsByWord(row, list, width);
  std::uint64_t buf[kGatherWidth / 64];
  std::uint64_t stored = 0;  // bit i: buf[i] holds pixels
  std::size_t w = static_cast<std::size_t>(std::max(list[0], 0)) >> 6;  // the word in hand
  std::uint64_t acc = 0;
  const std::int32_t* rest = nullptr;  // runs left for the word-by-word form
  for (int k = 0; list[k] < width; k += 2) {
    const RowRun run(list + k, width);
    if (run.empty) continue;  // a run of 0
    const std::size_t ws = run.first, we = run.last;
    if (ws < w) {
      rest = list + k;
      break;
    }
    const std::uint64_t head = run.head, tail = run.tail;
    if (__builtin_expect(we != ws, 0)) {
      acc = (acc & mask(ws == w)) | head;
      buf[ws] = acc;
      for (std::size_t i = ws + 1; i < we; ++i) buf[i] = ~std::uint64_t{0};
      stored |= ((std::uint64_t{2} << we) - 1) & ~((std::uint64_t{1} << ws) - 1);
      w = we;
      acc = tail;
      buf[we] = tail;
      continue;
    }
    acc = (acc & mask(ws == w)) | (head & tail);
    w = ws;
    buf[w] = acc;
    stored |= std::uint64_t{1} << w;
  }
  // The stored words into the row: whole words in one go, the bytes of a
  // last partial word one by one.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  const std::size_t whole = rowBytes / 8;
  while (stored) {
    const std::size_t i = static_cast<std::size_t>(__builtin_ctzll(stored));
    stored &= stored - 1;
    if (i < whole) {
      std::uint64_t v;
      std::memcpy(&v, row + 8 * i, 8);
      v |= __builtin_bswap64(buf[i]);
      std::memcpy(row + 8 * i, &v, 8);
    } else {
      orWord(row, 8 * i, buf[i], rowBytes);
    }
  }
  if (rest) orRunsByWord(row, rest, width);
}

void BWRotateBand(const BWView* v, const void* source, void* destination, std::size_t byteCount) {
  const auto* src = static_cast<const std::uint8_t*>(source);
  auto* dst = static_cast<std::uint8_t*>(destination);
  const std::size_t W = v->outWidth;
  const std::size_t R = v->bandRows;
  if (v->rotation == 2) {
    for (std::size_t i = 0; i < byteCount; ++i) dst[byteCount - 1 - i] = kBWBitReverse[src[i]];
    return;
  }
  if (v->rotation != 1 && v->rotation != 3) return;
  if (W % 8 || R % 8 || W / 8 * R > byteCount) return;
  const std::size_t srcStride = W / 8;
  const std::size_t dstStride = R / 8;
  for (std::size_t y0 = 0; y0 < R; y0 += 8) {
    for (std::size_t bx = 0; bx < srcStride; ++bx) {
      std::uint64_t acc = 0;
      for (int k = 0; k < 8; ++k) {
        const std::uint64_t s = kSpread.s[src[(y0 + k) * srcStride + bx]];
        acc |= v->rotation == 1 ? s << k : s << (7 - k);
      }
      const std::size_t x0 = bx * 8;
      for (int j = 0; j < 8; ++j) {
        const auto b = static_cast<std::uint8_t>(acc >> (8 * j));
        if (v->rotation == 1)
          dst[(x0 + j) * dstStride + dstStride - 1 - y0 / 8] = b;
        else
          dst[(W - 1 - x0 - j) * dstStride + y0 / 8] = b;
      }
    }
  }
}

void BWDecompFree(BWView* v) {
  std::free(v->band);
  std::free(v->input);
  std::free(v->curChanges ? v->curChanges - 2 : nullptr);
  std::free(v->refChanges ? v->refChanges - 2 : nullptr);
  std::free(v->columnMap);
  std::free(v->rotateBuffer);
  std::free(v->turnedChanges ? v->turnedChanges - 2 : nullptr);
  v->band = v->input = v->rotateBuffer = nullptr;
  v->curChanges = v->refChanges = v->turnedChanges = nullptr;
  v->columnMap = nullptr;
}

int BWDecompInit(BWView* v) {
  if (!(v->control & BWViewBytesLeftSet)) {
    if ((v->compression & 0xFF) == BWCompRaw) {
      const std::int64_t raw =
          (static_cast<std::int64_t>(v->imageWidth) + 7) * v->imageHeight / 8;
      v->bytesLeft = static_cast<std::int32_t>(std::min<std::int64_t>(raw, 0x7FFFFFFF));
    } else {
      v->bytesLeft = 0x7FFFFFFF;
    }
  }
  if (!(v->control & BWViewChunkSet)) v->chunkSize = 8192;
  v->outRow = v->line = v->bandRows = v->linesSkipped = 0;
  v->bitBuffer = v->bitCount = v->pageDone = 0;
  v->errorCode = 0;
  v->errorLine = static_cast<std::int32_t>(v->imageHeight);
  v->stripFirstLine = 0;
  v->band = v->input = v->rotateBuffer = nullptr;
  v->curChanges = v->refChanges = v->turnedChanges = nullptr;
  v->columnMap = nullptr;

  const bool strip = isStrip(v);
  if ((v->compression & 0xFF) == BWCompInvalid) return BWBandFailed;
  if (v->imageWidth == 0 || v->imageHeight == 0) return BWBandFailed;
  if (v->viewWidth == 0 || v->viewWidth % 8) return BWBandFailed;
  if (v->viewHeight == 0) return BWBandFailed;
  if (v->rotation > 3) return BWBandFailed;
  if (v->rotation != 0) {
    v->viewHeight &= ~7u;
    if (v->viewHeight == 0) return BWBandFailed;
  }
  if (v->zoomX <= 0 || v->zoomY <= 0) return BWBandFailed;
  if (v->imageWidth > kMaxWidth) return BWBandFailed;
  if ((v->control & BWViewChunkSet) && (v->chunkSize == 0 || v->chunkSize > 16384))
    return BWBandFailed;
  if (strip ? v->source == 0 : (v->fd == -1 && !(v->control & BWViewBytesLeftSet)))
    return BWBandFailed;  // memory is read only within the bounds given
  if (strip && stripTable(v)->rowsPerStrip == 0) return BWBandFailed;

  if (!(v->control & BWViewNoClamp)) BWViewClamp(v);
  if (v->originY >= v->imageHeight) return BWBandFailed;

  const bool odd = v->rotation & 1;
  v->outWidth = odd ? v->viewHeight : v->viewWidth;
  v->outHeight = odd ? v->viewWidth : v->viewHeight;
  if (v->outWidth > kMaxWidth) return BWBandFailed;

  v->inputSize = (v->imageWidth / 4096 + 2) * 2048 + v->chunkSize;
  if (v->control & BWViewChunkSet) {
    v->inputSize -= v->inputSize % v->chunkSize;
    v->inputSize = std::max(v->inputSize, 2 * v->chunkSize);
  }
  v->rowBytes = v->outWidth / 8;
  std::uint32_t cap = (8192 / v->rowBytes) & ~15u;
  cap = std::max(cap, 16u);
  if (v->rotation == 0) cap = std::min(cap, 32u);
  v->bandCapacity = cap;
  v->bandSize = v->rowBytes * cap;
  v->yPhase = v->zoomY >= 2048 ? 0 : 2047;

  const std::size_t entries = listEntries(v->imageWidth);
  auto* cur = static_cast<std::int32_t*>(std::calloc(entries, sizeof(std::int32_t)));
  auto* ref = static_cast<std::int32_t*>(std::calloc(entries, sizeof(std::int32_t)));
  v->curChanges = cur ? cur + 2 : nullptr;
  v->refChanges = ref ? ref + 2 : nullptr;
  v->columnMap = static_cast<std::int32_t*>(
      std::malloc((static_cast<std::size_t>(v->imageWidth) + 1) * sizeof(std::int32_t)));
  v->input = static_cast<std::uint8_t*>(std::calloc(v->inputSize + kInputSlack, 1));
  v->band = static_cast<std::uint8_t*>(std::calloc(v->bandSize + 32, 1));
  if (v->rotation != 0) v->rotateBuffer = static_cast<std::uint8_t*>(std::calloc(v->bandSize + 32, 1));
  const bool turned = (v->renderFlags & BWRenderBlackIsZero) != 0;
  auto* turn = turned ? static_cast<std::int32_t*>(std::calloc(entries, sizeof(std::int32_t))) : nullptr;
  v->turnedChanges = turn ? turn + 2 : nullptr;
  if (!cur || !ref || !v->columnMap || !v->input || !v->band ||
      (v->rotation != 0 && !v->rotateBuffer) || (turned && !turn)) {
    failInit(v);   // releases whichever of them were had
    return BWBandFailed;
  }
  resetList(v->curChanges, v->imageWidth);
  resetList(v->refChanges, v->imageWidth);

  // Sentinels behind the buffer (and over the slack the reader may touch).
  const std::uint8_t second = ((v->compression & 0xFF) == BWCompMH ||
                               (v->compression & 0xFF) == BWCompT6 ||
                               (v->compression & 0xFF) == BWCompT6Table)
                                  ? 0x01
                                  : 0x03;
  for (std::uint32_t i = 0; i < kInputSlack; i += 2) {
    v->input[v->inputSize + i] = 0x00;
    v->input[v->inputSize + i + 1] = second;
  }
  static_assert(kSentinelBytes <= kInputSlack);

  if (BWBuildColumnMap(v->columnMap, static_cast<int>(v->imageWidth), static_cast<int>(v->outWidth),
                       v->zoomX, static_cast<int>(v->originX)) != 0) {
    failInit(v);
    return BWBandFailed;
  }

  int got;
  if (strip) {
    BWStripTable* t = stripTable(v);
    t->currentStrip = v->originY / t->rowsPerStrip;
    v->line = v->linesSkipped = v->stripFirstLine = t->currentStrip * t->rowsPerStrip;
    v->inputPos = 0;
    got = BWReadStrip(v->fd, v->input, static_cast<int>(v->inputSize), v->fillOrder, t, 1);
  } else if (!(v->control & BWViewChunkSet)) {
    v->inputPos = static_cast<std::uint32_t>(v->source % 4096);
    got = BWReadInput(v->fd, v->input + v->inputPos, static_cast<int>(v->inputSize - v->inputPos),
                      static_cast<int>(v->fillOrder), 1, v->source, &v->bytesLeft, &v->memCursor);
  } else {
    v->inputPos = 0;
    got = 0;
    for (std::uint32_t at = 0; at + v->chunkSize <= v->inputSize; at += v->chunkSize) {
      const int r = BWReadInput(v->fd, v->input + at, static_cast<int>(v->chunkSize),
                                static_cast<int>(v->fillOrder), at == 0, v->source, &v->bytesLeft,
                                &v->memCursor);
      if (r <= 0) break;
      got += r;
      if (r < static_cast<int>(v->chunkSize)) break;
    }
  }
  if (got <= 0) {
    failInit(v);
    return BWBandFailed;
  }
  v->control = 0;
  v->lastRead = static_cast<std::int32_t>(v->chunkSize);
  return 0;
}

int BWDecompBand(BWView* v) {
  if (v->control & BWViewInit) {
    const int r = BWDecompInit(v);
    if (r) return r;
  }
  if (!v->band) return BWBandFailed;
  v->bandRows = 0;
  std::uint8_t* row = v->band;

  // Rows above the origin.
  while (v->linesSkipped < v->originY && !v->pageDone) {
    ++v->linesSkipped;
    std::swap(v->curChanges, v->refChanges);
    const int r = decodeRow(v);
    if (r == 0 || tolerated(v)) {
      ++v->line;
    } else {
      v->errorCode = r;
      v->errorLine = static_cast<std::int32_t>(v->line);
      v->line = v->imageHeight;
      v->pageDone = 1;
      break;
    }
    refill(v);
  }

  std::memset(v->band, 0, v->bandSize);
  while (v->line < v->imageHeight && v->outRow < v->outHeight) {
    if (v->bandRows == v->bandCapacity) {
      if (v->rotation) rotateInPlace(v);
      return BWBandReady;
    }
    if (v->yPhase < 2048) {
      refill(v);
      v->yPhase += static_cast<std::uint32_t>(v->zoomY);
      std::swap(v->curChanges, v->refChanges);
      const int r = decodeRow(v);
      bool decoded = r == 0;
      if (!decoded) {
        if (isStrip(v) || tolerated(v)) {
          resetList(v->curChanges, v->imageWidth);
          decoded = true;
        } else {
          v->errorCode = r;
          v->errorLine = static_cast<std::int32_t>(v->line);
          v->line = v->imageHeight;
        }
      }
      if (decoded) ++v->line;
      if (decoded && ((v->renderFlags & BWRenderOrRows) || v->yPhase >= 2048)) {
        drawRow(v, row);
        if (v->yPhase >= 2048) {
          v->yPhase -= 2048;
          ++v->bandRows;
          ++v->outRow;
          row += v->rowBytes;
        }
      }
      if (!decoded) break;
    }
    if (v->yPhase >= 2048 && v->line <= v->imageHeight && v->bandRows < v->bandCapacity &&
        v->outRow < v->outHeight) {
      drawRow(v, row);
      v->yPhase -= 2048;
      ++v->bandRows;
      ++v->outRow;
      row += v->rowBytes;
    }
  }

  if (!v->pageDone) {
    v->pageDone = 1;
    if ((v->renderFlags & BWRenderOrRows) && v->bandRows < v->bandCapacity &&
        v->outRow < v->outHeight) {
      ++v->bandRows;
      ++v->outRow;
    }
    if (v->bandRows > 0) {
      if (v->rotation || v->outRow < v->outHeight) {
        // Pad the band with white rows to a multiple of 16, within the view.
        const std::uint32_t start = v->outRow - v->bandRows;
        std::uint32_t rows = (v->bandRows + 15) & ~15u;
        rows = std::min({rows, v->bandCapacity, v->outHeight - start});
        v->outRow = start + rows;
        v->bandRows = rows;
      }
      if (v->rotation) rotateInPlace(v);
      return BWBandReady;
    }
  }
  if (v->outRow < v->outHeight) {
    const std::uint32_t rows = std::min(v->bandCapacity, v->outHeight - v->outRow);
    v->bandRows = rows;
    v->outRow += rows;
    return BWBandReady;  // white; a white band needs no turning
  }
  BWDecompFree(v);
  return BWBandPageDone;
}

void BWRefillInput(BWView* v) {
  if (v->input) refill(v);
}

BWView* BWGetBandRect(BWView* v, BWBandRect* rect) {
  rect->rotation = v->rotation;
  switch (v->rotation) {
    case 0:
      rect->width = v->viewWidth;
      rect->rows = v->bandRows;
      rect->x = 0;
      rect->y = static_cast<std::int32_t>(v->outRow - v->bandRows);
      break;
    case 1:
      rect->width = v->bandRows;
      rect->rows = v->viewHeight;
      rect->x = static_cast<std::int32_t>(v->viewWidth - v->outRow);
      rect->y = 0;
      break;
    case 2:
      rect->width = v->viewWidth;
      rect->rows = v->bandRows;
      rect->x = 0;
      rect->y = static_cast<std::int32_t>(v->viewHeight - v->outRow);
      break;
    case 3:
      rect->width = v->bandRows;
      rect->rows = v->viewHeight;
      rect->x = static_cast<std::int32_t>(v->outRow - v->bandRows);
      rect->y = 0;
      break;
    default:
      break;
  }
  return v;
}
