// GIF87a writer: palette indexes coded with LZW, strings looked up in a
// hashed table that holds each string's key beside its code, codes packed
// LSB first into sub-blocks of 255 bytes.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "codecs/byte_order.h"
#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_formats.h"
#include "codecs/multiformat/codec_io.h"

namespace {

// Table slots: (prefix code << 8 | character) << 12 | code, 0 = empty.
// Only strings that may still grow are entered; the longer ones are
// never looked up.
constexpr std::uint32_t kHashBits = 14;
constexpr std::uint32_t kHashSlots = 1u << kHashBits;
constexpr std::uint32_t kMaxCodes = 4096;
// Coded bytes gather here before they go into sub-blocks.
constexpr std::size_t kStageBytes = 2048;

std::uint32_t Slot(std::uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kHashBits); }

// Writes the closed part of outBuffer once it reached the flush size.
bool FlushIfFull(CompStruct* cs, bool all) {
  GifWriteState& g = cs->gif;
  if (!all && cs->bufferFill < cs->bufferSize) return true;
  if (g.subBlockBytes != 0 && !all) return true;   // the open sub-block is not written yet
  if (cs->bufferFill == 0) return true;
  const std::int64_t wrote = funcCompWrite(cs, cs->outBuffer, cs->bufferFill);
  const bool ok = wrote == static_cast<std::int64_t>(cs->bufferFill);
  cs->bufferFill = 0;
  if (!ok) g.failed = 1;
  return ok;
}

// Moves coded bytes into sub-blocks of 255, writing the buffer whenever a
// sub-block closes with the buffer full.
bool PutBytes(CompStruct* cs, const std::uint8_t* b, std::size_t n) {
  GifWriteState& g = cs->gif;
  while (n > 0) {
    if (g.subBlockBytes == 0) g.subBlockStart = cs->bufferFill++;
    const std::size_t take = std::min<std::size_t>(n, 255 - g.subBlockBytes);
    std::memcpy(cs->outBuffer + cs->bufferFill, b, take);
    cs->bufferFill += static_cast<std::uint32_t>(take);
    g.subBlockBytes += static_cast<std::uint32_t>(take);
    b += take;
    n -= take;
    if (g.subBlockBytes == 255) {
      cs->outBuffer[g.subBlockStart] = 255;
      g.subBlockBytes = 0;
      if (!FlushIfFull(cs, false)) return false;
    }
  }
  return true;
}

void ResetTable(CompStruct* cs) {
  GifWriteState& g = cs->gif;
  std::memset(g.hashTable, 0, kHashSlots * sizeof(std::uint32_t));
  g.nextCode = static_cast<std::uint16_t>((1u << g.codeDepth) + 2);
  g.codeWidth = static_cast<std::uint16_t>(g.codeDepth + 1);
}

// Codes a single code outside the pixel loop (clear and end codes, the
// last string).
bool funcGifPutCode(CompStruct* cs, std::uint32_t code) {
  GifWriteState& g = cs->gif;
  std::uint64_t bits = g.bitBuffer | (static_cast<std::uint64_t>(code) << g.bitCount);
  std::uint32_t count = g.bitCount + g.codeWidth;
  std::uint8_t bytes[4];
  std::size_t n = 0;
  for (; count >= 8; count -= 8, bits >>= 8) bytes[n++] = static_cast<std::uint8_t>(bits);
  g.bitBuffer = static_cast<std::uint32_t>(bits);
  g.bitCount = static_cast<std::uint16_t>(count);
  return PutBytes(cs, bytes, n);
}

bool funcGifClear(CompStruct* cs) {
  GifWriteState& g = cs->gif;
  if (!funcGifPutCode(cs, 1u << g.codeDepth)) return false;
  ResetTable(cs);
  g.clearPending = 0;
  return true;
}

// The pixel loop, with the string in hand, the code state and the bit
// buffer in locals; complete bytes go to the stage, the stage into
// sub-blocks when it fills and at the end (the bits of a partial byte
// stay in the state, as between calls).
bool Code(CompStruct* cs, const std::uint8_t* in, std::size_t n) {
  GifWriteState& g = cs->gif;
  if (n == 0) return true;
  const std::uint8_t mask = static_cast<std::uint8_t>((1u << g.codeDepth) - 1);
  const std::uint32_t longest = cs->width > 1 ? cs->width - 1u : 1u;
  const std::uint32_t clearCode = 1u << g.codeDepth;
  const std::uint32_t firstCode = clearCode + 2;
  std::uint32_t* const table = g.hashTable;
  std::uint8_t stage[kStageBytes + 8];
  std::size_t staged = 0;
  bool failed = false;
  std::uint64_t bits = g.bitBuffer;
  std::uint32_t count = g.bitCount;
  std::uint32_t width = g.codeWidth, next = g.nextCode;
  std::size_t i = 0;
  if (g.prefix < 0) {
    g.prefix = in[i++] & mask;
    g.prefixLength = 1;
  }
  std::uint32_t prefix = static_cast<std::uint32_t>(g.prefix), length = g.prefixLength;
  auto put = [&](std::uint32_t code) {
    bits |= static_cast<std::uint64_t>(code) << count;
    count += width;
    if (count >= 32) {
      const std::uint32_t word = static_cast<std::uint32_t>(bits);
      std::memcpy(stage + staged, &word, 4);
      staged += 4;
      bits >>= 32;
      count -= 32;
    }
  };
  for (; i < n; ++i) {
    const std::uint32_t c = in[i] & mask;
    const std::uint32_t key = prefix << 8 | c;
    std::uint32_t slot = Slot(key);
    if (length < longest) {
      std::uint32_t e;
      while ((e = table[slot]) != 0) {
        if ((e >> 12) == key) break;
        slot = (slot + 1) & (kHashSlots - 1);
      }
      if (e != 0) {
        prefix = e & 0xFFF;
        ++length;
        continue;
      }
    }
    put(prefix);
    if (next >= kMaxCodes) {
      // The table is full: the clear code in the full width, then afresh.
      put(clearCode);
      std::memset(table, 0, kHashSlots * sizeof(std::uint32_t));
      next = firstCode;
      width = g.codeDepth + 1u;
    } else {
      if (length < longest) table[slot] = key << 12 | next;
      if (next >= (1u << width) && width < 12) ++width;
      ++next;
    }
    prefix = c;
    length = 1;
    if (staged >= kStageBytes) {
      const bool ok = PutBytes(cs, stage, staged);
      staged = 0;
      if (!ok) {
        failed = true;   // a failed write ends the call, the state kept as far as coded
        break;
      }
    }
  }
  for (; count >= 8; count -= 8, bits >>= 8) stage[staged++] = static_cast<std::uint8_t>(bits);
  g.bitBuffer = static_cast<std::uint32_t>(bits);
  g.bitCount = static_cast<std::uint16_t>(count);
  g.codeWidth = static_cast<std::uint16_t>(width);
  g.nextCode = static_cast<std::uint16_t>(next);
  g.prefix = static_cast<std::int32_t>(prefix);
  g.prefixLength = length;
  return !failed && PutBytes(cs, stage, staged);
}

int Fail(int code) {
  funcSetCodecError(code);
  return code;
}

int funcGifLine(int, int firstRow, int, int endRow, const unsigned char* rows) {
  CompStruct* cs = funcCurrentComp();
  if (cs == nullptr || cs->outBuffer == nullptr || cs->gif.hashTable == nullptr)
    return Fail(kCodecNullContext);
  if (firstRow < 0 || endRow > cs->height || firstRow > endRow || (endRow > firstRow && !rows))
    return Fail(kCodecBadDimensions);
  if (cs->gif.clearPending && !funcGifClear(cs)) return Fail(kCodecShortWrite);
  const std::size_t n = static_cast<std::size_t>(endRow - firstRow) * cs->width;
  if (!Code(cs, rows, n)) return Fail(kCodecShortWrite);
  return 0;
}

// Codes the string in hand, the end code, the block terminator and the
// trailer, and writes everything.
bool Finish(CompStruct* cs) {
  GifWriteState& g = cs->gif;
  if (g.clearPending && !funcGifClear(cs)) return false;
  if (g.prefix >= 0) {
    if (!funcGifPutCode(cs, static_cast<std::uint32_t>(g.prefix))) return false;
    // The reader enters a string for this code too, and may widen.
    if (g.nextCode < kMaxCodes && g.nextCode >= (1u << g.codeWidth) && g.codeWidth < 12)
      ++g.codeWidth;
    g.prefix = -1;
  }
  if (!funcGifPutCode(cs, (1u << g.codeDepth) + 1)) return false;
  if (g.bitCount > 0) {
    const std::uint8_t last = static_cast<std::uint8_t>(g.bitBuffer);
    if (!PutBytes(cs, &last, 1)) return false;
    g.bitBuffer = 0;
    g.bitCount = 0;
  }
  if (g.subBlockBytes != 0) {
    cs->outBuffer[g.subBlockStart] = static_cast<std::uint8_t>(g.subBlockBytes);
    g.subBlockBytes = 0;
  }
  cs->outBuffer[cs->bufferFill++] = 0;
  cs->outBuffer[cs->bufferFill++] = ';';
  return FlushIfFull(cs, true);
}

void FreeWriter(CompStruct* cs) {
  funcCodecFree(cs->gif.hashTable);
  funcCodecFree(cs->outBuffer);
  cs->gif.hashTable = nullptr;
  cs->outBuffer = nullptr;
  if (funcCurrentComp() == cs) funcSetCurrentComp(nullptr);
}

}  // namespace

int funcGifStart(CompStruct* cs) {
  if (cs->handle == 0) return funcCodecFail(kCodecBadHandle);
  const int depth = cs->bitsPerPixel;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return funcCodecFail(kCodecWriterDepth);
  if (cs->width == 0 || cs->height == 0) return funcCodecFail(kCodecBadDimensions);
  cs->rowBytes = cs->width;
  const std::uint64_t band = static_cast<std::uint64_t>(cs->width) * (cs->rowsPerCall ? cs->rowsPerCall : 1) + 32;
  cs->bufferSize = band > 8159 && band < 0x40000000u ? static_cast<std::uint32_t>(band) : 8192;
  cs->outBuffer = static_cast<std::uint8_t*>(funcCodecAlloc(cs->bufferSize + 512 + 800));
  GifWriteState& g = cs->gif;
  std::memset(&g, 0, sizeof g);
  g.hashTable = static_cast<std::uint32_t*>(funcCodecAlloc(kHashSlots * sizeof(std::uint32_t)));
  if (cs->outBuffer == nullptr || g.hashTable == nullptr) {
    FreeWriter(cs);
    return funcCodecFail(kCodecNoMemory);
  }
  std::uint8_t* h = cs->outBuffer;
  const bool table = cs->palette != nullptr && cs->paletteInput != 0;
  std::memcpy(h, "GIF87a", 6);
  funcPutLE16(h + 6, cs->width);
  funcPutLE16(h + 8, cs->height);
  h[10] = static_cast<std::uint8_t>((table ? 0x80 : 0) + depth - 1);
  h[11] = 0;
  h[12] = 0;
  std::uint32_t at = 13;
  if (table) {
    std::memcpy(h + at, cs->palette, 3u << depth);
    at += 3u << depth;
  }
  h[at] = ',';
  funcPutLE16(h + at + 1, 0);
  funcPutLE16(h + at + 3, 0);
  funcPutLE16(h + at + 5, cs->width);
  funcPutLE16(h + at + 7, cs->height);
  h[at + 9] = static_cast<std::uint8_t>(depth - 1);
  g.codeDepth = static_cast<std::uint16_t>(depth == 1 ? 2 : depth);
  h[at + 10] = static_cast<std::uint8_t>(g.codeDepth);
  at += 11;
  cs->bufferFill = at;
  cs->headerLength = static_cast<std::int32_t>(at);
  // writePos stays where funcInitComp put the output: a memory window is
  // written from startOffset on.
  if (cs->handle != -1) cs->writePos = 0;
  ResetTable(cs);
  g.clearPending = 1;
  g.prefix = -1;
  cs->lineFunc = funcGifLine;
  funcSetCurrentComp(cs);
  return 0;
}

int funcGifEnd(CompStruct* cs) {
  if (cs->outBuffer == nullptr || cs->gif.hashTable == nullptr) return funcCodecFail(kCodecNullContext);
  const bool ok = Finish(cs) && !cs->gif.failed;
  FreeWriter(cs);
  return ok ? 0 : funcCodecFail(kCodecShortWrite);
}
