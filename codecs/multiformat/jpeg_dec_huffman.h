// The entropy decoder's inner steps, inlined into the scan loops: the bit
// reader's buffer, count and position held in locals (registers) for the
// length of a block or an MCU, and the block decoder of sequential scans
// (ISO/IEC 10918-1 F.2.2) on them.
#pragma once
#include <emmintrin.h>

#include <cstring>

#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/jpeg_dec.h"

struct JpegBits {
  JPEGBitReader& r;
  // The next `count` bits of the stream at the top of `bits`, the first
  // in the high bit: a look-ahead is one shift, taking bits another.
  // Below them lie the stream's following bits or zeros.
  std::uint64_t bits;
  int count;
  const std::uint8_t* next;

  explicit JpegBits(JPEGBitReader& reader) : r(reader) { Load(); }
  // The reader keeps its bits in the low `bitCount` bits of its buffer.
  void Save() {
    r.bitBuffer = count ? bits >> (64 - count) : 0;
    r.bitCount = count;
    r.next = next;
  }
  void Load() {
    count = r.bitCount;
    bits = count ? r.bitBuffer << (64 - count) : 0;
    next = r.next;
  }
  // Tops up the look-ahead: eight bytes at once where none is 0xFF (the
  // bytes that do not fit whole are ORed in below the counted bits: they
  // are the stream's next bits, which the next fill puts there again),
  // else byte by byte through funcJPEGFillBitsSlow.
  void Fill() {
    if (count > 56) return;
    if (!r.atMarker && r.end - next >= 8) {
      std::uint64_t w;
      std::memcpy(&w, next, 8);
      w = __builtin_bswap64(w);
      const std::uint64_t x = ~w;   // a zero byte here is an 0xFF there
      if (((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) == 0) {
        const int n = (64 - count) >> 3;
        bits |= w >> count;
        count += 8 * n;
        next += n;
        return;
      }
    }
    Save();
    funcJPEGFillBitsSlow(&r);
    Load();
  }
  std::uint32_t Peek() const { return static_cast<std::uint32_t>(bits >> (64 - kJpegLookBits)); }
  void Drop(int n) {
    bits <<= n;
    count -= n;
  }
  int Get(int s) {
    if (s == 0) return 0;
    if (count < s) Fill();
    const int v = static_cast<int>(bits >> (64 - s));
    Drop(s);
    return v;
  }
  int Slow(const JPEGHuffTable* t) {
    Save();
    const int v = funcJPEGSlowDecode(t, &r);
    Load();
    return v;
  }
};

// The symbol of look-ahead entry e of table t (the code taken): from the
// entry when the code is short enough, else by the search; -1 with code 34.
inline int funcJPEGSymbolOf(JpegBits& b, const JPEGHuffTable* t, std::uint32_t e) {
  if (funcJPEGFastCodeLength(e)) {
    b.Drop(funcJPEGFastCodeLength(e));
    return funcJPEGFastSymbol(e);
  }
  return b.Slow(t);
}

// A symbol with table t: the look-ahead, else the search; -1 with code 34.
inline int funcJPEGHuffDecodeBits(JpegBits& b, const JPEGHuffTable* t) {
  if (b.count < 32) b.Fill();
  return funcJPEGSymbolOf(b, t, t->fast[b.Peek()]);
}

// A DC difference with the component's table into `diff`: the code and
// its value bits in one look-ahead step when they fit, else the symbol
// and then its bits. 0, or -1 with the code set.
inline int funcJPEGDcDifference(JpegBits& b, const JPEGComponent& c, int& diff) {
  if (b.count < 32) b.Fill();
  const std::uint32_t e = c.dcTable->fast[b.Peek()];
  if (funcJPEGFastTotal(e)) {
    b.Drop(funcJPEGFastTotal(e));
    diff = funcJPEGFastValue(e);
    return 0;
  }
  const int s = funcJPEGSymbolOf(b, c.dcTable, e);
  if (s < 0) return -1;
  if (s > 15) return funcCodecFail(kCodecBadHuffmanCode);
  diff = funcJPEGExtend(b.Get(s), s);
  return 0;
}

// One block of a sequential scan into `block` (cleared first), the work of
// funcJPEGDecodeBlock. Answers 1 when coefficients past the DC may be
// nonzero, 0 when the block is its DC alone, -1 with the code set.
inline int funcJPEGDecodeBlockBits(JpegBits& b, JPEGComponent& c, std::int16_t* block) {
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < 8; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * i), zero);
  int diff = 0;
  if (funcJPEGDcDifference(b, c, diff) != 0) return -1;
  c.dcPred = static_cast<std::int16_t>(c.dcPred + diff);
  block[0] = static_cast<std::int16_t>(c.dcPred);
  const std::uint32_t* fast = c.acTable->fast;
  int any = 0;
  for (int k = 1; k < 64;) {
    if (b.count < 32) b.Fill();
    const std::uint32_t e = fast[b.Peek()];
    if (funcJPEGFastTotal(e)) {
      b.Drop(funcJPEGFastTotal(e));
      k += funcJPEGFastRun(e);
      block[kJpegZigzag[k]] = static_cast<std::int16_t>(funcJPEGFastValue(e));
      ++k;
      any = 1;
      continue;
    }
    const int rs = funcJPEGSymbolOf(b, c.acTable, e);
    if (rs < 0) return -1;
    const int run = rs >> 4, s = rs & 15;
    if (s) {
      k += run;
      block[kJpegZigzag[k]] = static_cast<std::int16_t>(funcJPEGExtend(b.Get(s), s));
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
