// LZW decoding for GIF images and TIFF strips, and the TIFF LZW strip
// reader behind the "LZW" tag.
#include <cstdio>
#include <cstring>

#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_formats.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/lzw_engine.h"
#include "codecs/multiformat/pixel_services.h"
#include "codecs/multiformat/tiff_read.h"

namespace {

// Turns LZW codes into rows of one-byte pixels, for either of two stream forms chosen at the
// start. funcLzwStart must come first, as it builds the root codes and the row buffer; funcLzwRows
// then decodes batch after batch, and funcLzwFree releases both. A batch works on a Run, which
// copies the saved state into locals and writes it back, so a code or a row cut off by the end of
// one batch goes on in the next. funcLzwDecode drives this for a TIFF strip, cropping and
// delivering up to eight rows at a time.
constexpr std::uint32_t kMaxCodes = 4096;
// Spare room behind the last wanted row, because the string that completes a batch is written
// whole. A string is at most one character longer than an earlier one, so a table of 4096 codes
// cannot give a longer one.
constexpr std::uint32_t kLongestString = 4096;

// The clear and end codes take two numbers after the roots. With 8-bit roots, clear is 256, end is
// 257, the first entry is 258 and codes start at 9 bits. A previousCode of -1 means that the next
// code has no predecessor and adds no entry.
void Reset(DecompStruct* ds) {
  GifReadState& g = ds->gif;
  g.codeWidth = static_cast<std::uint16_t>(g.minCodeSize + 1);
  g.nextCode = static_cast<std::uint16_t>(g.clearCode + 2);
  g.previousCode = -1;
}

// Writes a string longer than 8 characters at dst: copied from the row
// buffer while it is there, else written back to front through its
// prefixes down to the whole head of its first 8.
void OutputLong(LzwEntry* t, std::uint32_t code, std::uint8_t* buf, std::uint8_t* dst, std::int64_t base) {
  const std::uint32_t length = t->length[code];
  // base is the stream offset of buf[0], so a smaller seenAt points at bytes that have already
  // left the buffer.
  if (t->seenAt[code] >= base) {
    const std::uint8_t* src = buf + (t->seenAt[code] - base);
    // memcpy needs separate areas; a source reaching past dst is copied forward byte by byte
    // instead.
    if (src + length <= dst) {
      std::memcpy(dst, src, length);
    } else {
      for (std::uint32_t i = 0; i < length; ++i) dst[i] = src[i];
    }
    return;
  }
  std::uint32_t c = code;
  // For a length of 10 this writes dst[9] and dst[8], which leaves c at the prefix of length 8,
  // whose head holds all the remaining characters.
  for (std::uint32_t i = length; i > 8; --i) {
    dst[i - 1] = t->suffix[c];
    c = t->prefix[c];
  }
  std::memcpy(dst, &t->head[c], 8);
}

}  // namespace

int funcLzwStart(DecompStruct* ds, int minCodeSize, bool gif, int rowsPerCall) {
  GifReadState& g = ds->gif;
  // Zeroing also empties the bit buffer and the carry and sets bufferBase to 0, so stream offsets
  // count from the first decoded byte.
  std::memset(&g, 0, sizeof g);
  g.minCodeSize = static_cast<std::uint16_t>(minCodeSize);
  g.msbFirst = gif ? 0 : 1;
  g.clearCode = static_cast<std::uint16_t>(1u << minCodeSize);
  g.endCode = static_cast<std::uint16_t>(g.clearCode + 1);
  g.table = static_cast<LzwEntry*>(funcCodecAlloc(sizeof(LzwEntry)));
  ds->rowBuffer = static_cast<std::uint8_t*>(
      funcCodecAlloc(static_cast<std::size_t>(ds->width) * rowsPerCall + kLongestString + 32));
  // A block that was obtained before the failure stays in ds until funcLzwFree.
  if (g.table == nullptr || ds->rowBuffer == nullptr) return funcCodecFail(kCodecNoMemory);
  LzwEntry* t = g.table;
  for (std::uint32_t i = 0; i < g.clearCode; ++i) {
    t->head[i] = i;
    t->length[i] = 1;
    t->prefix[i] = 0;
    t->suffix[i] = static_cast<std::uint8_t>(i);
    t->seenAt[i] = -1;
  }
  Reset(ds);
  return 0;
}

void funcLzwFree(DecompStruct* ds) {
  funcCodecFree(ds->gif.table);
  ds->gif.table = nullptr;
  funcCodecFree(ds->rowBuffer);
  ds->rowBuffer = nullptr;
}

namespace {

// The decoder's working values held in locals for the length of a call
// (the row buffer's bytes could otherwise alias them), written back at
// its end. `kGif`: LSB-first codes in sub-blocks, else MSB-first codes
// in a plain stream.
template <bool kGif>
struct Run {
  DecompStruct* ds;
  GifReadState& g;
  std::uint64_t bitBuffer;
  std::uint32_t bitCount, width, next, subLeft;
  int previous;
  std::int64_t lastStart;
  const std::uint8_t* in;
  const std::uint8_t* end;

  explicit Run(DecompStruct* d)
      : ds(d), g(d->gif), bitBuffer(g.bitBuffer), bitCount(g.bitCount), width(g.codeWidth), next(g.nextCode),
        subLeft(g.subBlockLeft), previous(g.previousCode), lastStart(g.lastStart),
        in(d->inputWindow + d->windowPos), end(d->inputWindow + d->windowFill) {}

  // Bytes already moved into bitBuffer count as read, so bitBuffer, bitCount and windowPos are
  // only right when saved together.
  void Save() {
    g.bitBuffer = bitBuffer;
    g.bitCount = static_cast<std::uint16_t>(bitCount);
    g.codeWidth = static_cast<std::uint16_t>(width);
    g.nextCode = static_cast<std::uint16_t>(next);
    g.subBlockLeft = static_cast<std::uint16_t>(subLeft);
    g.previousCode = previous;
    g.lastStart = lastStart;
    ds->windowPos = static_cast<std::uint32_t>(in - ds->inputWindow);
  }

  // funcWindowEnsure works from ds->windowPos, so the local position is stored first; both
  // pointers are then taken afresh from ds, because the old ones describe the window before the
  // refill.
  bool Refill() {
    ds->windowPos = static_cast<std::uint32_t>(in - ds->inputWindow);
    if (funcWindowEnsure(ds, 1) == 0) return false;
    in = ds->inputWindow + ds->windowPos;
    end = ds->inputWindow + ds->windowFill;
    return true;
  }

  // Gives the next data byte, or -1 when the input or the GIF block chain ends. The length bytes
  // of sub-blocks are consumed here and never reach the bit buffer.
  int Byte() {
    if (kGif) {
      if (subLeft == 0) {
        if (in == end && !Refill()) return -1;
        subLeft = *in++;
        if (subLeft == 0) return -1;   // block terminator
      }
      --subLeft;
    }
    if (in == end && !Refill()) return -1;
    return *in++;
  }

  int Code() {
    if (kGif) {
      while (bitCount < width) {
        const int b = Byte();
        if (b < 0) return -1;
        // LSB-first: a new byte goes above the bits still waiting, and codes leave from the low
        // end.
        bitBuffer |= static_cast<std::uint64_t>(b) << bitCount;
        bitCount += 8;
      }
      const int code = static_cast<int>(bitBuffer & ((1u << width) - 1));
      bitBuffer >>= width;
      bitCount -= width;
      return code;
    }
    if (bitCount < width) {
      // Most of the time six or seven bytes go in at once.
      if (end - in >= 8) {
        std::uint64_t w;
        std::memcpy(&w, in, 8);
        w = __builtin_bswap64(w);
        // Whole bytes that fit beside the waiting bits: with 5 waiting, n is 59 >> 3 = 7 and
        // bitCount becomes 61. With none waiting n is 8, which gets its own case because a 64-bit
        // shift is undefined.
        const std::uint32_t n = (64 - bitCount) >> 3;
        bitBuffer = n == 8 ? w : (bitBuffer << (8 * n)) | (w >> (64 - 8 * n));
        bitCount += 8 * n;
        in += n;
      } else {
        while (bitCount < width) {
          const int b = Byte();
          if (b < 0) return -1;
          bitBuffer = (bitBuffer << 8) | static_cast<std::uint32_t>(b);
          bitCount += 8;
        }
      }
    }
    bitCount -= width;
    // MSB-first: bits already used stay above bitCount, so the mask is needed to drop them.
    return static_cast<int>((bitBuffer >> bitCount) & ((1u << width) - 1));
  }

  // Does what Reset does, but on the locals, since Save would overwrite a change made in the
  // shared state.
  void Clear() {
    width = g.minCodeSize + 1u;
    next = g.clearCode + 2u;
    previous = -1;
  }
};

template <bool kGif>
int DecodeRows(DecompStruct* ds, int rows) {
  GifReadState& g = ds->gif;
  const std::size_t rowBytes = ds->width;
  const std::size_t want = rowBytes * static_cast<std::size_t>(rows);
  std::uint8_t* buf = ds->rowBuffer;
  LzwEntry* t = g.table;
  // Moves the bytes left over from the last batch to the front. bufferBase advances by the same
  // distance, which keeps the offsets in seenAt and lastStart valid.
  if (g.carry > 0 && g.carryAt > 0) std::memmove(buf, buf + g.carryAt, g.carry);
  g.bufferBase += g.carryAt;
  g.carryAt = 0;
  const std::int64_t base = g.bufferBase;
  std::size_t fill = g.carry;
  const int clear = g.clearCode, endCode = g.endCode;
  Run<kGif> r(ds);
  int failure = 0;
  // The previous code's string (head, length), held while the next one
  // is decoded; the width's next step.
  std::uint64_t prevHead = 0;
  std::uint32_t prevLength = 0;
  if (r.previous >= 0) {
    prevHead = t->head[r.previous];
    prevLength = t->length[r.previous];
  }
  // TIFF widens its codes one entry sooner: from 9 to 10 bits when next reaches 511, where GIF
  // waits for 512.
  constexpr std::uint32_t early = kGif ? 0 : 1;
  std::uint32_t limit = (1u << r.width) - early;
  while (fill < want && !g.streamEnded) {
    const int code = r.Code();
    std::uint8_t* dst = buf + fill;
    std::uint64_t head;
    std::uint32_t length;
    // A code of -1 turns into a huge unsigned number and fails the first test, so the end of input
    // also takes the slower branch.
    const bool defined = static_cast<std::uint32_t>(code) < r.next && code != clear && code != endCode;
    if (defined && r.previous >= 0) [[likely]] {
      // A code of the table: its string.
      head = t->head[code];
      length = t->length[code];
      // Eight bytes are stored even for a shorter string; the next string overwrites the excess,
      // and the spare room takes it at the buffer's end.
      std::memcpy(dst, &head, 8);
      if (length > 8) {
        OutputLong(t, static_cast<std::uint32_t>(code), buf, dst, base);
        // Recording the newest copy keeps the string available in the buffer for longer.
        t->seenAt[code] = base + static_cast<std::int64_t>(fill);
      }
    } else {
      // Running out of codes is no failure for TIFF here; the caller sees it from a row count
      // below the one asked for.
      if (code < 0 || code == endCode) {
        if (kGif)
          failure = kCodecUnexpectedEnd;   // before the image is complete
        else
          g.streamEnded = 1;
        break;
      }
      if (code == clear) {
        r.Clear();
        limit = (1u << r.width) - early;
        continue;
      }
      const int next = static_cast<int>(r.next);
      // Only the entry about to be made may be used before it exists, and only when there is a
      // previous string to build it from.
      if (code > next || (code == next && (r.previous < 0 || r.next >= kMaxCodes))) {
        failure = kCodecBadGifCode;
        break;
      }
      if (r.previous < 0) {
        // Right after a clear only root codes have strings; the entries above are leftovers of the
        // earlier table.
        if (code > clear) {
          failure = kCodecBadGifCode;
          break;
        }
        r.lastStart = base + static_cast<std::int64_t>(fill);
        buf[fill++] = static_cast<std::uint8_t>(code);
        r.previous = code;
        prevHead = static_cast<std::uint64_t>(code);
        prevLength = 1;
        continue;
      }
      // The code not yet defined: the previous string and its own first
      // character.
      const std::uint64_t prevFirst = prevHead & 0xFF;
      length = prevLength + 1;
      // After "AB" (head 0x4241, length 2) the first character 0x41 is shifted by 16, giving
      // 0x414241, which is "ABA".
      head = prevLength < 8 ? prevHead | (prevFirst << (8 * prevLength)) : prevHead;
      if (length <= 8) {
        std::memcpy(dst, &head, 8);
      } else {
        if (prevLength <= 8)
          std::memcpy(dst, &prevHead, 8);
        else
          OutputLong(t, static_cast<std::uint32_t>(r.previous), buf, dst, base);
        dst[prevLength] = static_cast<std::uint8_t>(prevFirst);
      }
    }
    // The new entry is the previous string and this string's first
    // character: it stands where the previous code's string was written.
    const std::int64_t prevAt = r.lastStart;
    r.lastStart = base + static_cast<std::int64_t>(fill);
    fill += length;
    // A full table stays as it is, with 12-bit codes, until a clear code arrives.
    if (r.next < kMaxCodes) {
      const std::uint32_t n = prevLength + 1;
      const std::uint64_t first = head & 0xFF;
      t->head[r.next] = n <= 8 ? prevHead | (first << (8 * prevLength)) : prevHead;
      t->length[r.next] = static_cast<std::uint16_t>(n);
      if (n > 8) {
        t->prefix[r.next] = static_cast<std::uint16_t>(r.previous);
        t->suffix[r.next] = static_cast<std::uint8_t>(first);
        t->seenAt[r.next] = prevAt;
      }
      if (++r.next >= limit && r.width < 12) {
        ++r.width;
        limit = (1u << r.width) - early;
      }
    }
    r.previous = code;
    prevHead = head;
    prevLength = length;
  }
  r.Save();
  if (failure) return funcCodecFail(failure);
  // One long string can complete more rows than were asked for; the count is capped and the
  // surplus is carried over with the partial row.
  const std::size_t done = rowBytes ? (fill / rowBytes < static_cast<std::size_t>(rows) ? fill / rowBytes : rows) : 0;
  g.carry = static_cast<std::uint32_t>(fill - done * rowBytes);
  g.carryAt = static_cast<std::uint32_t>(done * rowBytes);
  return static_cast<int>(done);
}

}  // namespace

int funcLzwRows(DecompStruct* ds, int rows) {
  return ds->gif.msbFirst ? DecodeRows<false>(ds, rows) : DecodeRows<true>(ds, rows);
}

// Returns the error code without recording it; funcLzwDecode does the recording.
int funcLzwCheckDepth(DecompStruct* ds) { return ds->bitsPerPixel == 8 ? 0 : kCodecUnsupportedDepth; }

int funcLzwDecode(DecompStruct* ds) {
  int code = 0;
  if (ds->paletteOut == nullptr)
    code = kCodecBadPalette;
  else if (funcLzwCheckDepth(ds) != 0 || ds->gifInterlaced)
    code = kCodecUnsupportedDepth;
  if (!code) {
    funcTIFFSamplePalette(ds);
    if (ds->outWidth == 0 && ds->firstColumn < ds->width) ds->outWidth = ds->width - ds->firstColumn;
    if (ds->outHeight == 0 && ds->firstRow < ds->height) ds->outHeight = ds->height - ds->firstRow;
    if (ds->outWidth == 0 || ds->outHeight == 0 || ds->firstColumn + ds->outWidth > ds->width ||
        ds->firstRow + ds->outHeight > ds->height)
      code = kCodecBadDimensions;
  }
  if (!code && !funcWindowAlloc(ds, kCodecWindowSize + 332)) code = kCodecNoMemory;
  if (!code && funcDecompSeek(ds, ds->readPos, SEEK_SET) == -1) code = kCodecSeekFailed;
  // The 8 rows given here size the row buffer, so no batch below may ask for more.
  if (!code && funcLzwStart(ds, 8, false, 8) < 0) code = funcGetCodecError();
  ds->rowsPerBatch = 8;
  ds->batchRowBytes = ds->width;
  ds->rowCounter = 0;
  // Rows above the crop must be decoded too, since later codes depend on them; rows below it are
  // never read.
  int left = ds->firstRow + ds->outHeight;
  while (!code && left > 0) {
    const int n = left < 8 ? left : 8;
    const int got = funcLzwRows(ds, n);
    if (got < 0) {
      code = funcGetCodecError();
      break;
    }
    if (got < n) {   // the strip ended before the image did
      code = kCodecUnexpectedEnd;
      break;
    }
    const int kept = funcCropRows(ds, got);
    if (kept > 0 && funcTIFFDeliverSamples(ds, kept) < 0) {
      code = funcGetCodecError();
      break;
    }
    ds->rowCounter = static_cast<std::uint16_t>(ds->rowCounter + got);
    left -= got;
  }
  // Success and failure both come through here, and the first error code is the one kept.
  funcLzwFree(ds);
  funcWindowFree(ds);
  funcTIFFFreeSamples(ds);
  ds->bitsReversed = 0;
  if (code) {
    ds->savedError = code;
    return funcCodecFail(code);
  }
  return 0;
}
