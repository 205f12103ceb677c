// JPEG reader, entropy decoding: the bit reader's byte-wise fill, the
// 10-bit look-ahead tables, the search for longer codes, and the block
// decoder of sequential scans (ISO/IEC 10918-1 F.2.2), one block or a
// whole MCU at a time.
#include <cstring>

#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/jpeg_dec.h"

void funcJPEGFillBitsSlow(JPEGBitReader* r) {
  while (r->bitCount <= 56) {
    unsigned byte = 0xFF;
    if (!r->atMarker) {
      if (r->next < r->end) {
        byte = *r->next++;
        if (byte == 0xFF) {
          if (r->next >= r->end) {
            --r->next;   // an 0xFF at the data's end: stop in front of it
            r->atMarker = true;
          } else if (*r->next == 0x00) {
            ++r->next;   // stuffed zero
          } else if (*r->next == 0xFF) {
            continue;    // fill byte: the next 0xFF is read in its place
          } else {
            --r->next;   // a marker: never consumed
            r->atMarker = true;
          }
        }
      } else {
        r->atMarker = true;
      }
      if (r->atMarker) byte = 0xFF;
    }
    if (r->atMarker) r->fakeBits += 8;
    r->bitBuffer = (r->bitBuffer << 8) | byte;
    r->bitCount += 8;
  }
}

int funcJPEGSlowDecode(const JPEGHuffTable* t, JPEGBitReader* r) {
  int l = 9;
  std::int32_t v = static_cast<std::int32_t>((r->bitBuffer >> (r->bitCount - 9)) & 0x1FF);
  while (v > t->maxCode[l]) {
    if (++l > 16) break;
    v = static_cast<std::int32_t>((r->bitBuffer >> (r->bitCount - l)) & ((1u << l) - 1));
  }
  if (l > 16) {
    r->bitCount -= 16;
    funcSetCodecError(kCodecBadHuffmanCode);
    return -1;
  }
  r->bitCount -= l;
  const int index = t->valPtr[l] + v - t->minCode[l];
  return t->values[index & 0xFF];
}

void funcJPEGBuildFastTable(JPEGHuffTable* t) {
  for (std::uint32_t p = 0; p < 1024; ++p) {
    // The code the 8-bit look-ahead and the search find for these bits.
    int l = t->lookLength[p >> 2], symbol = t->lookValue[p >> 2];
    if (l == 0) {
      for (int n = 9; n <= 10 && l == 0; ++n) {
        const std::int32_t v = static_cast<std::int32_t>(p >> (10 - n));
        if (v <= t->maxCode[n]) {
          l = n;
          symbol = t->values[(t->valPtr[n] + v - t->minCode[n]) & 0xFF];
        }
      }
    }
    std::uint32_t e = 0;
    if (l) {
      e = static_cast<std::uint32_t>(symbol) | (static_cast<std::uint32_t>(l) << 8);
      // DC symbols are the value's size, AC ones a run and a size; a
      // value whose bits are among the 10 comes extended.
      const int s = t->tableClass ? (symbol & 15) : symbol;
      const bool sized = t->tableClass ? s != 0 : s <= 15;
      if (sized && l + s <= 10) {
        const int bits = static_cast<int>((p >> (10 - l - s)) & ((1u << s) - 1));
        const int value = funcJPEGExtend(bits, s);
        e |= static_cast<std::uint32_t>(l + s) << 12;
        e |= static_cast<std::uint32_t>(static_cast<std::uint16_t>(value)) << 16;
      }
    }
    t->fast[p] = e;
  }
}

namespace {

inline std::uint32_t Peek(const JPEGBitReader& r) {
  return static_cast<std::uint32_t>(r.bitBuffer >> (r.bitCount - 10)) & 1023;
}

// One block of a sequential scan into `block` (cleared first). Answers 1
// when coefficients past the DC may be nonzero, 0 when the block is its
// DC alone, -1 with the code set.
inline int DecodeBlock(JPEGBitReader& r, JPEGComponent& c, std::int16_t* block) {
  std::memset(block, 0, 64 * sizeof *block);
  if (r.bitCount < 32) funcJPEGFillBits(&r);
  int diff;
  std::uint32_t e = c.dcTable->fast[Peek(r)];
  if (e & 0xF000) {
    r.bitCount -= static_cast<int>((e >> 12) & 15);
    diff = static_cast<std::int16_t>(e >> 16);
  } else {
    int s;
    if (e & 0xF00) {
      r.bitCount -= static_cast<int>((e >> 8) & 15);
      s = static_cast<int>(e & 0xFF);
    } else if ((s = funcJPEGSlowDecode(c.dcTable, &r)) < 0) {
      return -1;
    }
    if (s > 15) return funcCodecFail(kCodecBadHuffmanCode);
    diff = funcJPEGExtend(funcJPEGGetBits(&r, s), s);
  }
  c.dcPred = static_cast<std::int16_t>(c.dcPred + diff);
  block[0] = static_cast<std::int16_t>(c.dcPred);
  const JPEGHuffTable* ac = c.acTable;
  int any = 0;
  for (int k = 1; k < 64;) {
    if (r.bitCount < 32) funcJPEGFillBits(&r);
    e = ac->fast[Peek(r)];
    if (e & 0xF000) {
      r.bitCount -= static_cast<int>((e >> 12) & 15);
      k += static_cast<int>((e & 0xFF) >> 4);
      block[kJpegZigzag[k]] = static_cast<std::int16_t>(e >> 16);
      ++k;
      any = 1;
      continue;
    }
    int rs;
    if (e & 0xF00) {
      r.bitCount -= static_cast<int>((e >> 8) & 15);
      rs = static_cast<int>(e & 0xFF);
    } else if ((rs = funcJPEGSlowDecode(ac, &r)) < 0) {
      return -1;
    }
    const int run = rs >> 4, s = rs & 15;
    if (s) {
      k += run;
      block[kJpegZigzag[k]] = static_cast<std::int16_t>(funcJPEGExtend(funcJPEGGetBits(&r, s), s));
      ++k;
      any = 1;
    } else if (rs == 0xF0) {
      k += 16;
    } else if (rs == 0) {
      break;
    } else {
      return funcCodecFail(kCodecBadAcSymbol);
    }
  }
  return any;
}

}  // namespace

int funcJPEGDecodeBlock(DecompStruct* ds, JPEGComponent* c, std::int16_t* block) {
  return DecodeBlock(ds->jpeg->reader, *c, block) < 0 ? -1 : 0;
}

int funcJPEGStoppedCode(const JPEGBitReader& r, int fallback) {
  if (r.next + 1 < r.end && r.next[0] == 0xFF) {
    if (r.next[1] == 0xD9) return kCodecUnexpectedEnd;
    if (r.next[1] >= 0xD0 && r.next[1] <= 0xD7) return kCodecUnexpectedRestart;
  }
  return fallback;
}

int funcJPEGDecodeMcu(DecompStruct* ds, std::uint32_t mcu, std::int16_t* blocks, std::uint64_t* acMask) {
  JpegDecoderState* st = ds->jpeg;
  JPEGBitReader& r = st->reader;
  std::uint64_t mask = 0;
  int b = 0;
  for (int k = 0; k < ds->componentCount; ++k) {
    JPEGComponent& c = st->components[k];
    for (int n = 0; n < c.compBlocks; ++n, ++b) {
      if (r.end - r.next < kJpegReaderReserve) funcJPEGRefillWindow(ds);
      std::int16_t* block = blocks + 64 * b;
      const int any = DecodeBlock(r, c, block);
      // A failure that used bits from past the data's end is named by
      // what stopped the data; any other keeps the decoder's code.
      if (any < 0) {
        const int code = funcGetCodecError();
        return funcCodecFail(r.bitCount < r.fakeBits ? funcJPEGStoppedCode(r, code) : code);
      }
      if (r.bitCount < r.fakeBits) return funcCodecFail(funcJPEGStoppedCode(r, kCodecUnexpectedEnd));
      mask |= static_cast<std::uint64_t>(any) << b;
#ifdef QUOR_CODEC_TEST_HOOKS
      if (gJpegBlockHook)
        gJpegBlockHook(k, mcu / st->mcusPerRow * c.vSamp + static_cast<std::uint32_t>(n / c.hSamp),
                       mcu % st->mcusPerRow * c.hSamp + static_cast<std::uint32_t>(n % c.hSamp), block);
#else
      (void)mcu;
#endif
    }
  }
  *acMask = mask;
  return 0;
}
