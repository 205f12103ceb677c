// The 1-bit encoder: bit writer, run and mode coders, row and page driver.
#include "codecs/bilevel/bw_encoder.h"

#include <cstdlib>
#include <utility>
#include <cstring>

#include "codecs/bilevel/bw_codes.h"

namespace {

// Process-wide: bits coded since the last T.4 fill, and the kind of the
// last row coded.
int g_fillCounter = 0;
int g_lastLineKind = 1;

constexpr std::size_t kBlock = 4096;

struct Writer {
  std::uint8_t* buf;
  std::size_t pos;     // bytes of complete words stored
  std::uint32_t acc;   // the low `count` bits are pending
  int count;
};

inline void storeBig32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// BWPutBits: one code, most significant bit first.
inline void putBits(Writer& w, std::uint32_t value, int length) {
  const std::uint64_t v = (static_cast<std::uint64_t>(w.acc) << length) | value;
  int total = w.count + length;
  if (total >= 32) {
    total -= 32;
    storeBig32(w.buf + w.pos, static_cast<std::uint32_t>(v >> total));
    w.pos += 4;
    w.acc = static_cast<std::uint32_t>(v & ((std::uint64_t{1} << total) - 1));
  } else {
    w.acc = static_cast<std::uint32_t>(v);
  }
  w.count = total;
}

inline void putCode(Writer& w, const bwcodes::Code& c) { putBits(w, c.bits, c.length); }

// BWCodeWhiteRun / BWCodeBlackRun.
inline void codeRun(Writer& w, const bwcodes::Code* table, int run) {
  while (run >= 2560) {
    putCode(w, table[63 + 40]);
    run -= 2560;
  }
  if (run >= 64) {
    putCode(w, table[63 + run / 64]);
    run &= 63;
  }
  putCode(w, table[run]);
}

inline void codeRunColour(Writer& w, int colour, int run) {
  codeRun(w, colour ? bwcodes::kBlack : bwcodes::kWhite, run);
}

// BWCodeEol: 0 EOL, 1 EOL + 0 (next row 2D), 2 EOL + 1 (next row 1D).
void codeEol(Writer& w, int kind) {
  if (kind == 0)
    putBits(w, 0x001, 12);
  else
    putBits(w, kind == 2 ? 0x003 : 0x002, 13);
}

// BWCode1D: the runs of one row, white first.
void code1D(Writer& w, const std::int32_t* cur, int width) {
  int a0 = 0;
  int colour = 0;
  for (int i = 0;; ++i) {
    const int a1 = cur[i];
    codeRunColour(w, colour, a1 - a0);
    a0 = a1;
    if (a0 >= width) break;
    colour ^= 1;
  }
}

// Index of b1: the first reference change right of a0 whose colour is
// opposite to a0's colour (`colour`), searching from index `bi`.
inline int findB1(const std::int32_t* ref, int bi, int colour, int a0) {
  if ((bi & 1) != colour) --bi;
  while (ref[bi] <= a0) bi += 2;
  return bi;
}

// Vertical mode codes for a1 - b1 = -3 .. 3.
constexpr bwcodes::Code kVertical[7] = {
    {0x02, 7}, {0x02, 6}, {0x02, 3}, {0x01, 1}, {0x03, 3}, {0x03, 6}, {0x03, 7}};

void codeHorizontal(Writer& w, int colour, int run1, int run2) {
  putBits(w, 0x1, 3);
  codeRunColour(w, colour, run1);
  codeRunColour(w, colour ^ 1, run2);
}

// Uncompressed-mode pixels of one run.
void codeUncompressedRun(Writer& w, int colour, int run) {
  if (colour) {
    while (run >= 16) {
      putBits(w, 0xFFFF, 16);
      run -= 16;
    }
    if (run) putBits(w, (1u << run) - 1, run);
  } else {
    for (; run >= 5; run -= 5) putBits(w, 0x01, 6);
    if (run) putBits(w, 0, run);
  }
}

// BWCode2D and BWCode2DUncompressed.
template <bool kUncompressed>
void code2D(Writer& w, const std::int32_t* ref, const std::int32_t* cur, int width) {
  int a0 = 0;
  int colour = 0;
  int ai = 0;  // index of a1 in cur
  int bi = 0;  // index of b1 in ref
  bool start = true;
  for (;;) {
    const int a1 = cur[ai];
    if (!start) bi = findB1(ref, bi, colour, a0);
    const int b1 = ref[bi];
    const int b2 = ref[bi + 1];
    const int d = a1 - b1;
    if (b2 < a1 && (!kUncompressed || b2 - a0 >= 6)) {
      putBits(w, 0x1, 4);  // pass
      a0 = b2;
      bi += 2;
    } else if (d >= -(kUncompressed ? 1 : 3) && d <= (kUncompressed ? 1 : 3)) {
      putCode(w, kVertical[d + 3]);
      a0 = a1;
      colour ^= 1;
      ++ai;
    } else if (kUncompressed && cur[ai + 1] - a0 <= 8) {
      putBits(w, 0x0F, 10);  // 0000001111
      for (;;) {
        const int next = cur[ai];
        codeUncompressedRun(w, colour, next - a0);
        a0 = next;
        colour ^= 1;
        ++ai;
        if (a0 >= width || cur[ai] - a0 >= 28) break;
      }
      putBits(w, 0x02 | static_cast<unsigned>(colour), 8);  // 0000001T
    } else {
      const int a2 = cur[ai + 1];
      codeHorizontal(w, colour, a1 - a0, a2 - a1);
      a0 = a2;
      ai += 2;
    }
    start = false;
    if (a0 >= width) break;
  }
}

void BWCodePageEnd(Writer& w, int compression) {
  switch (compression) {
    case BWCompMH:
    case BWCompMHAligned:
      for (int i = 0; i < 6; ++i) codeEol(w, 0);
      break;
    case BWCompT6:
    case BWCompT6Uncompressed:
      codeEol(w, 0);
      codeEol(w, 0);
      break;
    case BWCompMR:
    case BWCompMRVariant:
      for (int i = 0; i < 6; ++i) codeEol(w, 2);
      break;
    default:
      break;
  }
  if (w.count > 0) {
    storeBig32(w.buf + w.pos, w.acc << (32 - w.count));
    w.pos += 4;
    if (w.count <= 8)
      w.pos -= 3;
    else if (w.count <= 16)
      w.pos -= 2;
    else if (w.count <= 24)
      w.pos -= 1;
    w.acc = 0;
    w.count = 0;
  }
}

bool refusedCode(int c) { return c < 0 || c == BWCompRaw || c == 8 || c > BWCompNothing; }

// Writes `count` bytes of `data` to the output; answers the bytes written
// or -1.
long writeOut(BWEncoder* enc, std::uint8_t* data, std::size_t count) {
  if (enc->fillOrder) BWReverseBits(data, count);
  if (enc->fd == -1) {
    const std::size_t n = count < enc->memoryLimit ? count : enc->memoryLimit;
    if (n) std::memcpy(reinterpret_cast<void*>(enc->offset), data, n);
    enc->offset += n;
    enc->memoryLimit -= n;
    return n == 0 && count > 0 ? -1 : static_cast<long>(n);
  }
  return BWWriteFile(enc->fd, data, static_cast<unsigned>(count));
}

// Bytes the output buffer needs: one 4096-byte block, plus the worst row
// (16 bits per pixel bounds every code, with the T.4 fill and the EOL),
// plus the page end.
std::size_t outputBufferSize(int width) {
  const std::size_t row = static_cast<std::size_t>(width) * 2 + (1024 + 64) / 8;
  return (kBlock + row + 64 + 3) & ~std::size_t{3};
}

int startCommon(BWEncoder* enc) {
  enc->linesCoded = 0;
  enc->kCount = 0;
  enc->outBytes = 0;
  enc->bitBuffer = 0;
  enc->bitCount = 0;
  enc->totalBytes = 0;
  enc->writeFailed = 0;
  enc->changeBlock = nullptr;
  enc->outBuffer = nullptr;
  enc->altBuffer = nullptr;
  enc->refChanges = enc->curChanges = nullptr;
  if (enc->kFactor <= 0) enc->kFactor = 4;
  if (enc->minLineBits < 0) enc->minLineBits = 0;
  if (enc->minLineBits > 1024) enc->minLineBits = 1024;

  const std::size_t entries = BWChangeListEntries(static_cast<std::size_t>(enc->width));
  const bool single = enc->compression == BWCompMH || enc->compression == BWCompMHAligned ||
                      enc->compression == BWCompRle;
  enc->changeBlock = static_cast<std::int32_t*>(
      std::calloc(entries * (single ? 1 : 2), sizeof(std::int32_t)));
  if (!enc->changeBlock) return 3;
  enc->refChanges = enc->changeBlock + 2;
  enc->curChanges = single ? enc->refChanges : enc->changeBlock + entries + 2;
  BWResetChanges(enc->refChanges, enc->width, 5);
  BWResetChanges(enc->curChanges, enc->width, 5);

  enc->bufferSize = outputBufferSize(enc->width);
  enc->outBuffer = static_cast<std::uint8_t*>(std::malloc(enc->bufferSize));
  if (!enc->outBuffer) return 4;
  if (enc->compression == BWCompT6Uncompressed) {
    enc->altBuffer = static_cast<std::uint8_t*>(std::malloc(enc->bufferSize));
    if (!enc->altBuffer) return 4;
  }
  return 0;
}

// Refused code, no memory: release and close what the start opened.
int failStart(BWEncoder* enc, int result) {
  BWCompFree(enc);
  if (enc->fd != -1) {
    BWCloseFile(enc->fd);
    enc->fd = -1;
  }
  return result;
}

int startOnDescriptor(BWEncoder* enc) {
  if (refusedCode(enc->compression) || enc->width < 1 ||
      (enc->fd == -1 && enc->memoryLimit == 0))
    return failStart(enc, 1);
  const int r = startCommon(enc);
  return r ? failStart(enc, r) : 0;
}

}  // namespace

int BWCompStart(BWEncoder* enc) {
  if (std::strncmp(enc->name, kBWMemoryDirect, sizeof enc->name) == 0) {
    enc->fd = -1;
  } else {
    enc->name[255] = '\0';
    enc->fd = BWCreateFile(enc->name, static_cast<std::int64_t>(enc->offset));
    if (enc->fd < 0) {
      enc->fd = -1;
      return 1;
    }
  }
  return startOnDescriptor(enc);
}

int BWCompStartFd(BWEncoder* enc) {
  if (enc->fd != -1) {
    const auto want = static_cast<std::int64_t>(enc->offset);
    if (want < 0 || BWSeekFile(enc->fd, want) != want) return 1;
  }
  return startOnDescriptor(enc);
}

int BWLastLineKind() { return g_lastLineKind; }

int BWRleEncodeRow(const std::uint8_t* row, int byteCount, std::uint8_t* out) {
  int n = 0;
  int i = 0;
  while (i < byteCount) {
    const std::uint8_t b = static_cast<std::uint8_t>(~row[i]);
    int run = 1;
    while (i + run < byteCount && static_cast<std::uint8_t>(~row[i + run]) == b) ++run;
    i += run;
    if (run >= 2) {
      for (; run >= 63; run -= 63) {
        out[n++] = 0xFF;
        out[n++] = b;
      }
      if (run > 0) {
        out[n++] = static_cast<std::uint8_t>(0xC0 + run);
        out[n++] = b;
      }
    } else if (b < 0xC0) {
      out[n++] = b;
    } else {
      out[n++] = 0xC1;
      out[n++] = b;
    }
  }
  return n;
}

void BWCompLine(BWEncoder* enc, const std::uint8_t* row) {
  if (!enc->outBuffer || enc->writeFailed) return;
  const int c = enc->compression;
  const int width = enc->width;
  Writer w{enc->outBuffer, enc->outBytes, enc->bitBuffer, enc->bitCount};

  if (c == BWCompRle) {
    g_lastLineKind = 1;
    const int produced = BWRleEncodeRow(row, width / 8, enc->outBuffer + w.pos);
    w.pos += static_cast<std::size_t>(produced);
  } else {
    std::swap(enc->refChanges, enc->curChanges);
    BWRowToChanges(row, enc->curChanges, width);
    const std::int32_t* cur = enc->curChanges;
    const std::int32_t* ref = enc->refChanges;
    g_lastLineKind = cur[0] >= width ? 1 : (cur[0] == 0 && cur[1] >= width ? 2 : 0);

    switch (c) {
      case BWCompMH: {
        if (enc->linesCoded > 0) {
          while (enc->minLineBits > g_fillCounter) {
            putBits(w, 0, 16);
            g_fillCounter += 16;
          }
        }
        codeEol(w, 0);
        const std::size_t p0 = w.pos;
        const int c0 = w.count;
        code1D(w, cur, width);
        g_fillCounter = static_cast<int>((w.pos - p0) * 8) + w.count - c0 + 12;
        break;
      }
      case BWCompT6:
        code2D<false>(w, ref, cur, width);
        break;
      case BWCompMR:
        if (enc->kCount == 0) {
          codeEol(w, 2);
          code1D(w, cur, width);
        } else {
          codeEol(w, 1);
          code2D<false>(w, ref, cur, width);
        }
        if (++enc->kCount >= enc->kFactor) enc->kCount = 0;
        break;
      case BWCompMRVariant:
        if (enc->linesCoded == 0) {
          codeEol(w, 2);
          code1D(w, cur, width);
        } else {
          if (enc->linesCoded == 1) codeEol(w, 1);
          code2D<false>(w, ref, cur, width);
        }
        break;
      case BWCompMHAligned:
        code1D(w, cur, width);
        if (w.count & 7) {
          const int pad = 8 - (w.count & 7);
          w.acc <<= pad;
          w.count += pad;
        }
        break;
      case BWCompT6Uncompressed: {
        const Writer saved = w;
        code2D<false>(w, ref, cur, width);
        const std::size_t words = (w.pos - saved.pos) / 4;
        if (words * 32 > static_cast<std::size_t>(width) || enc->linesCoded == 1) {
          Writer t{enc->altBuffer, 0, saved.acc, saved.count};
          code2D<true>(t, ref, cur, width);
          if (saved.pos + t.pos < w.pos) {
            std::memcpy(enc->outBuffer + saved.pos, enc->altBuffer, t.pos);
            w.pos = saved.pos + t.pos;
            w.acc = t.acc;
            w.count = t.count;
          }
        }
        break;
      }
      default:  // code 9: nothing is coded, the row is not counted
        return;
    }
  }
  ++enc->linesCoded;

  while (w.pos >= kBlock) {
    const long written = writeOut(enc, enc->outBuffer, kBlock);
    if (written > 0) enc->totalBytes += static_cast<std::size_t>(written);
    if (written != static_cast<long>(kBlock)) {
      // The output failed: further rows are ignored and the end reports it.
      enc->writeFailed = 1;
      break;
    }
    std::memmove(enc->outBuffer, enc->outBuffer + kBlock, w.pos - kBlock);
    w.pos -= kBlock;
  }
  enc->outBytes = w.pos;
  enc->bitBuffer = w.acc;
  enc->bitCount = w.count;
}

int BWCompEnd(BWEncoder* enc) {
  if (!enc->outBuffer) return -1;
  int result = 0;
  if (enc->writeFailed) {
    result = -1;
  } else {
    Writer w{enc->outBuffer, enc->outBytes, enc->bitBuffer, enc->bitCount};
    BWCodePageEnd(w, enc->compression);
    enc->outBytes = w.pos;
    enc->bitBuffer = 0;
    enc->bitCount = 0;
    if (w.pos > 0) {
      const long written = writeOut(enc, enc->outBuffer, w.pos);
      if (written > 0) enc->totalBytes += static_cast<std::size_t>(written);
      if (written < 0 || written == 0)
        result = -1;
      else if (static_cast<std::size_t>(written) < w.pos)
        result = static_cast<int>(written);
    }
  }
  BWCompFree(enc);
  return result;
}

void BWCompFree(BWEncoder* enc) {
  std::free(enc->changeBlock);
  std::free(enc->outBuffer);
  std::free(enc->altBuffer);
  enc->changeBlock = nullptr;
  enc->outBuffer = nullptr;
  enc->altBuffer = nullptr;
  enc->refChanges = enc->curChanges = nullptr;
}
