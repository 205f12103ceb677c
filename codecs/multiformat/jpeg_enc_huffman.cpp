// JPEG writer: Huffman coding. The bit writer with FF stuffing and 1-bit
// padding, code derivation, the sequential block coder, restart markers,
// the progressive coders (DC and AC, first and refinement scans) in
// statistics and output passes, and optimal tables.
#include <emmintrin.h>

#include <bit>
#include <cstring>

#include "codecs/multiformat/codec_cpu.h"
#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/jpeg_enc.h"

namespace {

inline int Category(unsigned magnitude) {
  return magnitude == 0 ? 0 : 32 - __builtin_clz(magnitude);
}

inline void Drain(JpegCursor& c) {
  while (c.bits >= 8) {
    c.bits -= 8;
    const std::uint8_t b = static_cast<std::uint8_t>(c.acc >> c.bits);
    c.buffer[c.pos++] = b;
    if (b == 0xFF) c.buffer[c.pos++] = 0;
  }
}

// Four complete bytes leave the accumulator; a word without an FF byte
// is stored in one go.
inline void Flush32(JpegCursor& c) {
  c.bits -= 32;
  const std::uint32_t w = static_cast<std::uint32_t>(c.acc >> c.bits);
  const std::uint32_t t = ~w;
  if (((t - 0x01010101u) & ~t & 0x80808080u) == 0) {
    std::uint8_t* o = c.buffer + c.pos;
    o[0] = static_cast<std::uint8_t>(w >> 24);
    o[1] = static_cast<std::uint8_t>(w >> 16);
    o[2] = static_cast<std::uint8_t>(w >> 8);
    o[3] = static_cast<std::uint8_t>(w);
    c.pos += 4;
    return;
  }
  for (int shift = 24; shift >= 0; shift -= 8) {
    const std::uint8_t b = static_cast<std::uint8_t>(w >> shift);
    c.buffer[c.pos++] = b;
    if (b == 0xFF) c.buffer[c.pos++] = 0;
  }
}

// n bits of value (already masked), n at most 32.
inline void PutBits(JpegCursor& c, std::uint32_t value, int n) {
  c.acc = (c.acc << n) | value;
  c.bits += n;
  if (c.bits >= 32) Flush32(c);
}

inline std::uint32_t Mask(int n) { return n >= 32 ? 0xFFFFFFFFu : ((1u << n) - 1); }

// Emits the code of `symbol` and `extraBits` bits of `extra` (funcEmitBits
// with the symbol's code looked up).
inline bool funcEmitSymbol(JpegCursor& c, const JpegHuffTable* t, int symbol, std::uint32_t extra, int extraBits) {
  const int len = t->length[symbol];
  if (len == 0) return false;
  PutBits(c, t->code[symbol], len);
  if (extraBits) PutBits(c, extra & Mask(extraBits), extraBits);
  return true;
}

int NoCode() { return funcCodecFail(kJpegNoHuffmanCode); }

// --- progressive symbol handling: counted or emitted by the pass ---

// The pass's symbol handler: funcCountSymbol while it gathers statistics,
// funcEmitSymbol while it writes.
struct Pass {
  CompStruct* cs;
  JpegCursor& c;
  bool gather;
  bool Symbol(JpegHuffTable* t, int symbol, std::uint32_t extra, int extraBits) {
    if (gather) {
      ++t->counts[symbol];
      return true;
    }
    return funcEmitSymbol(c, t, symbol, extra, extraBits);
  }
  void Bits(std::uint32_t value, int n) {
    if (!gather && n) PutBits(c, value & Mask(n), n);
  }
  void Correction(const std::uint8_t* bits, unsigned n) {
    if (gather) return;
    for (unsigned i = 0; i < n; ++i) PutBits(c, bits[i] & 1u, 1);
  }
};

// Emits the pending end-of-band run and the correction bits behind it.
bool EmitEobRun(Pass& p, JpegHuffTable* t) {
  CompStruct* cs = p.cs;
  if (cs->eobRun > 0) {
    const int n = Category(cs->eobRun) - 1;
    if (!p.Symbol(t, n << 4, cs->eobRun, n)) return false;
    cs->eobRun = 0;
    p.Correction(cs->correctionBuffer, cs->correctionBits);
    cs->correctionBits = 0;
  }
  return true;
}

inline int AbsShift(int v, int al) { return (v < 0 ? -v : v) >> al; }

}  // namespace

int funcDeriveCodes(JpegHuffTable* t) {
  unsigned total = 0;
  for (int i = 0; i < 16; ++i) total += t->bits[i];
  if (total > 256) return funcCodecFail(kJpegTooManyCodes);
  std::memset(t->length, 0, sizeof t->length);
  unsigned code = 0, k = 0;
  for (int len = 1; len <= 16; ++len) {
    for (unsigned i = 0; i < t->bits[len - 1]; ++i, ++k) {
      const std::uint8_t symbol = t->values[k];
      t->code[symbol] = static_cast<std::uint16_t>(code++);
      t->length[symbol] = static_cast<std::uint8_t>(len);
    }
    code <<= 1;
  }
  for (int symbol = 0; symbol < 256; ++symbol)
    t->packed[symbol] = t->length[symbol] ? (static_cast<std::uint32_t>(t->code[symbol]) << 8) | t->length[symbol] : 0;
  return 0;
}

int funcHuffmanStart(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  for (int c = 0; c < cs->componentCount; ++c) {
    JpegComponent& k = st->comp[c];
    if (k.dcTable > 1 || !st->dc[k.dcTable].installed) return funcCodecFail(kJpegDcTableUndefined);
    if (k.acTable > 1 || !st->ac[k.acTable].installed) return funcCodecFail(kJpegAcTableUndefined);
    k.dcCodes = &st->dc[k.dcTable];
    k.acCodes = &st->ac[k.acTable];
    if (funcDeriveCodes(k.dcCodes) != 0 || funcDeriveCodes(k.acCodes) != 0) return -1;
    k.lastDc = 0;
  }
  return 0;
}

namespace {

// The cursor's accumulator and write position held in registers while one
// block is coded (stores through the byte pointer could alias the cursor).
// The accumulator fills to all its 64 bits before any of them leaves:
// most codes are a shift and an OR, and the eight bytes go out in one
// store unless one of them is 0xFF. Bits above `bits` are stale and
// shifted out before they could be stored.
struct LocalBits {
  std::uint64_t acc;
  int room;   // 64 less the bits held
  std::uint8_t* out;
  explicit LocalBits(const JpegCursor& c) : acc(c.acc), room(64 - c.bits), out(c.buffer + c.pos) {}
  // The cursor keeps fewer than 32 bits.
  void Store(JpegCursor& c) {
    int bits = 64 - room;
    if (bits >= 32) {
      bits -= 32;
      Bytes<4>(acc >> bits);
    }
    c.acc = acc;
    c.bits = bits;
    c.pos = static_cast<std::size_t>(out - c.buffer);
  }
  // n bits of value (already masked), n at most 32.
  void Put(std::uint32_t value, int n) {
    if (n < room) {
      acc = (acc << n) | value;
      room -= n;
      return;
    }
    const int rest = n - room;   // room is 32 or less here, and at least 1
    Bytes<8>((acc << room) | (static_cast<std::uint64_t>(value) >> rest));
    acc = value;
    room = 64 - rest;
  }
  // The low `kCount` bytes of `w` (4 or 8), the most significant first,
  // each 0xFF followed by its stuffed 0.
  template <int kCount>
  void Bytes(std::uint64_t w) {
    constexpr int count = kCount;
    const std::uint64_t top = w << (64 - 8 * count);
    const std::uint64_t notMine = count == 8 ? 0 : ~std::uint64_t{0} >> (8 * count % 64);
    const std::uint64_t x = ~top | notMine;
    if (((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) == 0) {
      std::uint64_t be = top;
      if constexpr (std::endian::native == std::endian::little) be = __builtin_bswap64(top);
      std::memcpy(out, &be, 8);
      out += count;
      return;
    }
    for (int shift = 56; shift >= 64 - 8 * count; shift -= 8) {
      const std::uint8_t b = static_cast<std::uint8_t>(top >> shift);
      *out++ = b;
      if (b == 0xFF) *out++ = 0;
    }
  }
};

// For row r of a block and the byte of its nonzero bits (bit c = column
// c), the same bits at their zigzag positions.
struct ZigzagMask {
  std::uint64_t rows[8][256];
  ZigzagMask() : rows{} {
    int position[64];
    for (int k = 0; k < 64; ++k) position[kJpegZigzag[k]] = k;
    for (int r = 0; r < 8; ++r)
      for (int b = 0; b < 256; ++b)
        for (int c = 0; c < 8; ++c)
          if (b & (1 << c)) rows[r][b] |= std::uint64_t{1} << position[r * 8 + c];
  }
};
const ZigzagMask kZigzagMask;

// The coefficients in zigzag order as the vector step hands them over:
// each one's magnitude, and its value bits (the coefficient, one less
// when it is negative), with a bit per nonzero one (bit k for position k).
struct ZigzagBlock {
  alignas(32) std::int16_t magnitude[64];
  alignas(32) std::int16_t value[64];
  std::uint64_t nonzero;
};

// `kZigzag` true: the AC coefficients come from `zz`; false: from the
// block in natural order, the nonzero bits found here.
template <bool kZigzag>
int EncodeBlockBits(LocalBits& o, JpegComponent* comp, const std::int16_t* block, const ZigzagBlock* zz = nullptr) {
  const int diff = block[0] - comp->lastDc;
  comp->lastDc = block[0];
  const unsigned mag = static_cast<unsigned>(diff < 0 ? -diff : diff);
  const int nbits = Category(mag);
  if (nbits > 16) return NoCode();
  const std::uint32_t dc = comp->dcCodes->packed[nbits];
  if (dc == 0) return NoCode();
  o.Put(((dc >> 8) << nbits) | (static_cast<std::uint32_t>(diff + (diff >> 31)) & Mask(nbits)), static_cast<int>(dc & 0xFF) + nbits);
  // A bit per nonzero coefficient in zigzag order: the runs of zeros are
  // found by counting trailing zero bits. The natural-order mask comes
  // from vector compares and is carried into zigzag order row by row.
  std::uint64_t nonzero = 0;
  if constexpr (kZigzag) {
    nonzero = zz->nonzero;
  } else {
    std::uint64_t natural = 0;
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < 64; k += 16) {
      const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k)), zero);
      const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k + 8)), zero);
      const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
      natural |= static_cast<std::uint64_t>(~zeros & 0xFFFFu) << k;
    }
    for (int row = 0; row < 8; ++row) nonzero |= kZigzagMask.rows[row][(natural >> (8 * row)) & 0xFF];
  }
  // Bit j of `rest` stands for zigzag position k + 1 + j: its trailing
  // zeros are the run in front of the next coefficient.
  std::uint64_t rest = nonzero >> 1;   // the DC is coded above
  const std::uint32_t* ac = comp->acCodes->packed;
  int k = 0;
  while (rest != 0) {
    int run = __builtin_ctzll(rest);
    rest = (rest >> run) >> 1;
    k += run + 1;
    if (run > 15) {
      const std::uint32_t zrl = ac[0xF0];
      if (zrl == 0) return NoCode();
      do {
        o.Put(zrl >> 8, static_cast<int>(zrl & 0xFF));
        run -= 16;
      } while (run > 15);
    }
    int v, sign;
    unsigned magnitude;
    if constexpr (kZigzag) {
      v = zz->value[k];   // one less when negative
      sign = v >> 31;
      magnitude = static_cast<std::uint16_t>(zz->magnitude[k]);
    } else {
      const int c = block[kJpegZigzag[k]];
      sign = c >> 31;
      v = c + sign;
      magnitude = static_cast<unsigned>(c < 0 ? -c : c);
    }
    const int bits = (31 ^ __builtin_clz(magnitude)) + 1;   // never 0 here
    const std::uint32_t e = ac[((run << 4) + bits) & 0xFF];
    if (e == 0 || bits > 15) return NoCode();
    // The code, then the value's low bits, one less when it is negative:
    // (code + 1) << bits plus v - 1 carries into the code's place.
    const std::uint32_t code = (e >> 8) - static_cast<std::uint32_t>(sign);
    o.Put((code << bits) + static_cast<std::uint32_t>(v), static_cast<int>(e & 0xFF) + bits);
  }
  if (k < 63) {
    if (ac[0] == 0) return NoCode();
    o.Put(ac[0] >> 8, static_cast<int>(ac[0] & 0xFF));
  }
  return 0;
}

}  // namespace

int funcEncodeBlock(CompStruct* cs, JpegComponent* comp, const std::int16_t* block) {
  return funcEncodeBlocks(cs, &comp, block, 1);
}

int funcEncodeBlocks(CompStruct* cs, JpegComponent* const* comps, const std::int16_t* blocks, int count) {
  JpegEncoderState* st = cs->jpeg;
  JpegCursor& c = st->cursor;
  const bool zigzag = st->simd >= kCodecSimdAvx2;
  LocalBits o(c);
  // The vector step runs a block ahead of the coder, so that what it
  // stores has left the store queue before the coder reads it.
  ZigzagBlock zz[2];
  if (zigzag) zz[0].nonzero = funcZigzagAvx2(blocks, zz[0].magnitude, zz[0].value);
  for (int i = 0; i < count; ++i) {
    const std::int16_t* block = blocks + 64 * i;
    int r;
    if (zigzag) {
      if (i + 1 < count) {
        ZigzagBlock& next = zz[(i + 1) & 1];
        next.nonzero = funcZigzagAvx2(block + 64, next.magnitude, next.value);
      }
      r = EncodeBlockBits<true>(o, comps[i], block, &zz[i & 1]);
    } else {
      r = EncodeBlockBits<false>(o, comps[i], block);
    }
    if (r != 0) {
      o.Store(c);
      return r;
    }
    // The output buffer is written out once it holds more than a flush.
    if (static_cast<std::size_t>(o.out - c.buffer) > cs->bufferSize) {
      o.Store(c);
      if (funcJpegFlush(cs) != 0) return -1;
      o = LocalBits(c);
    }
  }
  o.Store(c);
  return 0;
}

// funcFlushBits and funcPadByte in one: the byte in hand filled with 1s.
void funcPadByte(JpegCursor* c) {
  const int partial = c->bits % 8;
  if (partial) PutBits(*c, Mask(8 - partial), 8 - partial);
  Drain(*c);
}

void funcWriteRestart(CompStruct* cs) {
  JpegCursor& c = cs->jpeg->cursor;
  funcPadByte(&c);
  c.buffer[c.pos++] = 0xFF;
  c.buffer[c.pos++] = static_cast<std::uint8_t>(0xD0 + cs->restartNumber);
  cs->restartNumber = static_cast<std::int16_t>((cs->restartNumber + 1) & 7);
  for (int k = 0; k < cs->componentCount; ++k) cs->jpeg->comp[k].lastDc = 0;
  cs->mcusSinceRestart = 0;
}

int funcHuffmanStartPass(CompStruct* cs, bool statistics) {
  JpegEncoderState* st = cs->jpeg;
  const bool acScan = cs->scanSs > 0;
  const bool dcRefine = !acScan && cs->scanAh > 0;
  if (dcRefine) statistics = false;
  for (int c = 0; c < cs->componentCount; ++c) {
    JpegComponent& k = st->comp[c];
    if (!k.inScan) continue;
    k.lastDc = 0;
    if (dcRefine) continue;
    JpegHuffTable* t;
    if (acScan) {
      if (k.acTable > 1 || !st->ac[k.acTable].installed) return funcCodecFail(kJpegAcTableUndefined);
      t = k.acCodes = &st->ac[k.acTable];
    } else {
      if (k.dcTable > 1 || !st->dc[k.dcTable].installed) return funcCodecFail(kJpegDcTableUndefined);
      t = k.dcCodes = &st->dc[k.dcTable];
    }
    if (statistics) {
      if (t->counts == nullptr) {
        t->counts = static_cast<std::uint32_t*>(funcCodecAlloc(257 * sizeof(std::uint32_t)));
        if (t->counts == nullptr) return funcCodecFail(kCodecNoMemory);
      }
      t->used = 1;
    } else if (funcDeriveCodes(t) != 0) {
      return -1;
    }
    if (acScan) break;   // one component in an AC scan
  }
  if (acScan && cs->scanAh > 0 && cs->correctionBuffer == nullptr) {
    cs->correctionBuffer = static_cast<std::uint8_t*>(funcCodecAlloc(kJpegCorrectionBytes));
    if (cs->correctionBuffer == nullptr) return funcCodecFail(kCodecNoMemory);
  }
  st->gather = statistics;
  cs->eobRun = 0;
  cs->correctionBits = 0;
  cs->restartNumber = 0;
  cs->mcusSinceRestart = 0;
  return statistics ? 1 : 0;
}

// The MCU coders of progressive scans in one, by the scan's kind:
// funcEncodeDCFirst, funcEncodeDCRefine, funcEncodeACFirst and
// funcEncodeACRefine, and while the pass gathers statistics
// funcCountDCFirst, funcCountACFirst and funcCountACRefine.
int funcEncodeProgressiveBlock(CompStruct* cs, JpegComponent* comp, const JpegStoredCoef* block) {
  JpegEncoderState* st = cs->jpeg;
  Pass p{cs, st->cursor, st->gather};
  const int al = cs->scanAl;
  if (cs->scanSs == 0) {
    if (cs->scanAh > 0) {   // DC refinement: bit Al, no code
      PutBits(st->cursor, (static_cast<unsigned>(block[0]) >> al) & 1u, 1);
      return 0;
    }
    const int v = block[0] >> al;   // arithmetic shift
    const int diff = v - comp->lastDc;
    comp->lastDc = v;
    const int nbits = Category(static_cast<unsigned>(diff < 0 ? -diff : diff));
    if (nbits > 11 || !p.Symbol(comp->dcCodes, nbits, static_cast<std::uint32_t>(diff < 0 ? diff - 1 : diff), nbits))
      return NoCode();
    return 0;
  }
  JpegHuffTable* t = comp->acCodes;
  const int ss = cs->scanSs, se = cs->scanSe;
  if (cs->scanAh == 0) {   // AC first
    int run = 0;
    for (int k = ss; k <= se; ++k) {
      const int raw = block[kJpegZigzag[k]];
      const int mag = AbsShift(raw, al);
      if (mag == 0) {
        ++run;
        continue;
      }
      if (!EmitEobRun(p, t)) return NoCode();
      while (run > 15) {
        if (!p.Symbol(t, 0xF0, 0, 0)) return NoCode();
        run -= 16;
      }
      const int nbits = Category(static_cast<unsigned>(mag));
      if (nbits > 14 || !p.Symbol(t, (run << 4) + nbits, static_cast<std::uint32_t>(raw < 0 ? ~mag : mag), nbits))
        return NoCode();
      run = 0;
    }
    if (run > 0) {
      ++cs->eobRun;
      if (cs->eobRun == 0x7FFF && !EmitEobRun(p, t)) return NoCode();
    }
    return 0;
  }
  // AC refinement.
  int absValues[64];
  int eob = 0;
  for (int k = ss; k <= se; ++k) {
    absValues[k] = AbsShift(block[kJpegZigzag[k]], al);
    if (absValues[k] == 1) eob = k;
  }
  std::uint8_t* pending = cs->correctionBuffer + cs->correctionBits;   // this block's correction bits
  unsigned br = 0;
  int run = 0;
  for (int k = ss; k <= se; ++k) {
    const int mag = absValues[k];
    if (mag == 0) {
      ++run;
      continue;
    }
    while (run > 15 && k <= eob) {
      if (!EmitEobRun(p, t) || !p.Symbol(t, 0xF0, 0, 0)) return NoCode();
      run -= 16;
      p.Correction(pending, br);
      pending = cs->correctionBuffer;
      br = 0;
    }
    if (mag > 1) {
      pending[br++] = static_cast<std::uint8_t>(mag & 1);
      continue;
    }
    if (!EmitEobRun(p, t) || !p.Symbol(t, (run << 4) + 1, 0, 0)) return NoCode();
    p.Bits(block[kJpegZigzag[k]] < 0 ? 0u : 1u, 1);
    p.Correction(pending, br);
    pending = cs->correctionBuffer;
    br = 0;
    run = 0;
  }
  if (run > 0 || br > 0) {
    ++cs->eobRun;
    cs->correctionBits = static_cast<std::uint16_t>(cs->correctionBits + br);
    if (cs->eobRun == 0x7FFF || cs->correctionBits > kJpegMaxCorrectionBits - 64 + 1)
      if (!EmitEobRun(p, t)) return NoCode();
  }
  return 0;
}

void funcOptimalTable(JpegHuffTable* t, const std::uint32_t* counts) {
  std::int64_t freq[257];
  int codesize[257];
  int others[257];
  for (int i = 0; i < 256; ++i) freq[i] = counts[i];
  freq[256] = 1;   // reserved: no code of all 1-bits
  for (int i = 0; i < 257; ++i) {
    codesize[i] = 0;
    others[i] = -1;
  }
  for (;;) {
    // The two least frequent entries; of equal ones the larger symbol.
    int c1 = -1, c2 = -1;
    std::int64_t v = INT64_MAX;
    for (int i = 0; i <= 256; ++i)
      if (freq[i] && freq[i] <= v) {
        v = freq[i];
        c1 = i;
      }
    v = INT64_MAX;
    for (int i = 0; i <= 256; ++i)
      if (freq[i] && freq[i] <= v && i != c1) {
        v = freq[i];
        c2 = i;
      }
    if (c2 < 0) break;
    freq[c1] += freq[c2];
    freq[c2] = 0;
    ++codesize[c1];
    while (others[c1] >= 0) {
      c1 = others[c1];
      ++codesize[c1];
    }
    others[c1] = c2;
    ++codesize[c2];
    while (others[c2] >= 0) {
      c2 = others[c2];
      ++codesize[c2];
    }
  }
  int bits[300] = {};
  int maxLen = 0;
  for (int i = 0; i <= 256; ++i)
    if (codesize[i]) {
      ++bits[codesize[i]];
      if (codesize[i] > maxLen) maxLen = codesize[i];
    }
  // Lengths above 16: move pairs up the tree.
  for (int i = maxLen; i > 16; --i) {
    while (bits[i] > 0) {
      int j = i - 2;
      while (bits[j] == 0) --j;
      bits[i] -= 2;
      bits[i - 1] += 1;
      bits[j + 1] += 2;
      bits[j] -= 1;
    }
  }
  int i = 16;
  while (i > 0 && bits[i] == 0) --i;
  if (i > 0) bits[i] -= 1;   // drop the reserved symbol from the longest length
  std::uint16_t count = 0;
  for (int len = 1; len <= 16; ++len) {
    t->bits[len - 1] = static_cast<std::uint8_t>(bits[len]);
    count = static_cast<std::uint16_t>(count + bits[len]);
  }
  int p = 0;
  for (int len = 1; len <= maxLen; ++len)
    for (int s = 0; s <= 255; ++s)
      if (codesize[s] == len && p < 256) t->values[p++] = static_cast<std::uint8_t>(s);
  t->valueCount = count;
  t->installed = 1;
  t->written = 0;
  t->built = 1;
}

// The pass finishers in one: funcFinishDCOutput, funcFinishACOutput,
// funcFinishDCStatistics and funcFinishACStatistics.
int funcFinishPass(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  const bool acScan = cs->scanSs > 0;
  if (!st->gather) {
    if (acScan) {
      Pass p{cs, st->cursor, false};
      JpegComponent* lead = nullptr;
      for (int c = 0; c < cs->componentCount && !lead; ++c)
        if (st->comp[c].inScan) lead = &st->comp[c];
      if (lead && !EmitEobRun(p, lead->acCodes)) return NoCode();
      funcCodecFree(cs->correctionBuffer);
      cs->correctionBuffer = nullptr;
    }
    funcPadByte(&st->cursor);
    return 0;
  }
  for (int c = 0; c < cs->componentCount; ++c) {
    JpegComponent& k = st->comp[c];
    if (!k.inScan) continue;
    JpegHuffTable* t = acScan ? k.acCodes : k.dcCodes;
    if (t->counts == nullptr) continue;   // a table shared by two components is built once
    if (acScan && cs->eobRun > 0) {
      Pass p{cs, st->cursor, true};
      EmitEobRun(p, t);
    }
    funcOptimalTable(t, t->counts);
    funcCodecFree(t->counts);
    t->counts = nullptr;
    if (acScan) break;
  }
  cs->correctionBits = 0;
  return 0;
}

void funcFreeHuffmanCounts(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  for (int n = 0; n < 2; ++n) {
    funcCodecFree(st->dc[n].counts);
    funcCodecFree(st->ac[n].counts);
    st->dc[n].counts = st->ac[n].counts = nullptr;
  }
  funcCodecFree(cs->correctionBuffer);
  cs->correctionBuffer = nullptr;
}
