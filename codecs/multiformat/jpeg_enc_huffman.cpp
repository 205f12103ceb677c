// JPEG writer: Huffman coding. The bit writer with FF stuffing and 1-bit
// padding, code derivation, the sequential block coder, restart markers,
// the progressive coders (DC and AC, first and refinement scans) in
// statistics and output passes, and optimal tables.
#include <immintrin.h>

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
  for (int symbol = 0; symbol < 256; ++symbol) {
    const int size = symbol & 15;
    t->shifted[symbol] = t->length[symbol] ? static_cast<std::uint32_t>(t->code[symbol]) << size : 0;
    t->total[symbol] = t->length[symbol] ? static_cast<std::uint8_t>(t->length[symbol] + size) : 0;
  }
  t->fastSize = 0;
  if (t->length[0x00] && t->length[0xF0])
    for (int size = 1; size <= 15; ++size) {
      bool all = true;
      for (int run = 0; run < 16 && all; ++run) all = t->length[(run << 4) + size] != 0;
      if (!all) break;
      t->fastSize = static_cast<std::uint8_t>(size);
    }
  t->wideBits = static_cast<std::uint16_t>(~((1u << t->fastSize) - 1));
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

// Byte shuffles that gather a block's coefficients into zigzag order:
// [output vector of 16 positions][source row] picks the row's words
// (the row in both halves) into their positions; `rows` marks the rows
// each output vector takes words from.
struct ZigzagShuffles {
  alignas(32) std::int8_t mask[4][8][32];
  std::uint8_t rows[4];
  constexpr ZigzagShuffles() : mask{}, rows{} {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 8; ++j)
        for (int q = 0; q < 16; ++q) {
          const int n = kJpegZigzagOrder.order[16 * i + q];
          const bool mine = n / 8 == j;
          mask[i][j][2 * q] = static_cast<std::int8_t>(mine ? 2 * (n % 8) : -128);
          mask[i][j][2 * q + 1] = static_cast<std::int8_t>(mine ? 2 * (n % 8) + 1 : -128);
          if (mine) rows[i] = static_cast<std::uint8_t>(rows[i] | (1 << j));
        }
  }
};
constexpr ZigzagShuffles kZigzagShuffles;

// Output vector i from the rows it takes words from, all of it worked
// out while compiling.
template <int kI, int kJ = 0>
__attribute__((target("avx2"), always_inline)) inline __m256i ZigzagFrom(const __m256i* row, __m256i z) {
  if constexpr (kJ == 8) {
    return z;
  } else {
    if constexpr ((kZigzagShuffles.rows[kI] >> kJ) & 1)
      z = _mm256_or_si256(z, _mm256_shuffle_epi8(row[kJ], _mm256_load_si256(reinterpret_cast<const __m256i*>(
                                                                kZigzagShuffles.mask[kI][kJ]))));
    return ZigzagFrom<kI, kJ + 1>(row, z);
  }
}

__attribute__((target("avx2"), always_inline)) inline __m256i ZigzagVector(const __m256i* row, int i) {
  switch (i) {
    case 0: return ZigzagFrom<0>(row, _mm256_setzero_si256());
    case 1: return ZigzagFrom<1>(row, _mm256_setzero_si256());
    case 2: return ZigzagFrom<2>(row, _mm256_setzero_si256());
    default: return ZigzagFrom<3>(row, _mm256_setzero_si256());
  }
}

// The zigzag step (funcZigzagAvx2).
__attribute__((target("avx2"), always_inline)) inline void ZigzagStep(const std::int16_t* block, std::uint16_t wideBits,
                                                                     JpegZigzagBlock* out) {
  __m256i row[8];
  for (int j = 0; j < 8; ++j)
    row[j] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * j)));
  __m256i z[4], m[4];
  for (int i = 0; i < 4; ++i) z[i] = ZigzagVector(row, i);
  for (int i = 0; i < 4; ++i) {
    m[i] = _mm256_abs_epi16(z[i]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->magnitude + 16 * i), m[i]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out->value + 16 * i), _mm256_add_epi16(z[i], _mm256_srai_epi16(z[i], 15)));
  }
  // The AC magnitudes against the caller's bits (the DC's lane left out).
  const __m256i notDc = _mm256_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(m[0], notDc), m[1]), _mm256_or_si256(m[2], m[3]));
  out->wide = !_mm256_testz_si256(any, _mm256_set1_epi16(static_cast<short>(wideBits)));
  // Word flags of the zero coefficients to bytes, back in order (the
  // packs interleave the halves), then to bits.
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_permute4x64_epi64(
      _mm256_packs_epi16(_mm256_cmpeq_epi16(z[0], zero), _mm256_cmpeq_epi16(z[1], zero)), 0xD8);
  const __m256i hi = _mm256_permute4x64_epi64(
      _mm256_packs_epi16(_mm256_cmpeq_epi16(z[2], zero), _mm256_cmpeq_epi16(z[3], zero)), 0xD8);
  const std::uint64_t zeros = static_cast<std::uint32_t>(_mm256_movemask_epi8(lo)) |
                              static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hi))) << 32;
  out->nonzero = ~zeros;
}

}  // namespace

__attribute__((target("avx2"))) void funcZigzagAvx2(const std::int16_t* block, std::uint16_t wideBits,
                                                    JpegZigzagBlock* out) {
  ZigzagStep(block, wideBits, out);
}

namespace {

// The cursor's accumulator and write position held in registers while
// blocks are coded: each coder keeps its LocalBits in a variable of its
// own whose address is never taken, so that stores through the byte
// pointer cannot be taken to alias it. The accumulator fills to all its
// 64 bits before any of them leaves: most codes are a shift and an OR,
// and the eight bytes go out in one store unless one of them is 0xFF.
// Bits above `bits` are stale and shifted out before they could be
// stored.
struct LocalBits {
  std::uint64_t acc;
  int room;   // 64 less the bits held
  std::uint8_t* out;
  std::uint8_t* flushAt;   // past a flush's worth of bytes in the buffer
  LocalBits(const JpegCursor& c, std::size_t flush)
      : acc(c.acc), room(64 - c.bits), out(c.buffer + c.pos), flushAt(c.buffer + flush) {}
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
  __attribute__((always_inline)) void Put(std::uint32_t value, int n) {
    if (__builtin_expect(n < room, 1)) {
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
  __attribute__((always_inline)) void Bytes(std::uint64_t w) {
    constexpr int count = kCount;
    const std::uint64_t top = w << (64 - 8 * count);
    const std::uint64_t notMine = count == 8 ? 0 : ~std::uint64_t{0} >> (8 * count % 64);
    const std::uint64_t x = ~top | notMine;
    if (__builtin_expect(((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) == 0, 1)) {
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

// The DC difference of a block: its code moved up by its size, the value
// bits below (the difference, one less when it is negative).
__attribute__((always_inline)) inline bool PutDc(LocalBits& o, JpegComponent* comp, int dc) {
  const int diff = dc - comp->lastDc;
  comp->lastDc = dc;
  const int size = std::bit_width(static_cast<unsigned>(diff < 0 ? -diff : diff));   // at most 16
  const JpegHuffTable* t = comp->dcCodes;
  const int length = t->total[size];
  if (length == 0) return false;
  o.Put(t->shifted[size] | (static_cast<std::uint32_t>(diff + (diff >> 31)) & Mask(size)), length);
  return true;
}

// One block in natural order, every symbol's code checked (the portable
// coder, and the vector coder's road for blocks it does not take): the
// nonzero bits from vector compares, carried into zigzag order row by
// row; the runs of zeros found by counting trailing zero bits.
int EncodeBlockChecked(LocalBits& o, JpegComponent* comp, const std::int16_t* block) {
  if (!PutDc(o, comp, block[0])) return NoCode();
  std::uint64_t natural = 0;
  const __m128i zero = _mm_setzero_si128();
  for (int k = 0; k < 64; k += 16) {
    const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k)), zero);
    const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k + 8)), zero);
    const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
    natural |= static_cast<std::uint64_t>(~zeros & 0xFFFFu) << k;
  }
  std::uint64_t nonzero = 0;
  for (int row = 0; row < 8; ++row) nonzero |= kZigzagMask.rows[row][(natural >> (8 * row)) & 0xFF];
  // Bit j of `rest` stands for zigzag position k + 1 + j: its trailing
  // zeros are the run in front of the next coefficient.
  std::uint64_t rest = nonzero >> 1;   // the DC is coded above
  const JpegHuffTable* ac = comp->acCodes;
  int k = 0;
  while (rest != 0) {
    int run = __builtin_ctzll(rest);
    rest = (rest >> run) >> 1;
    k += run + 1;
    for (; run > 15; run -= 16) {
      if (ac->total[0xF0] == 0) return NoCode();
      o.Put(ac->shifted[0xF0], ac->total[0xF0]);
    }
    const int c = block[kJpegZigzag[k]];
    const int size = std::bit_width(static_cast<unsigned>(c < 0 ? -c : c));   // 1 to 16
    const int symbol = (run << 4) + size;
    if (size > 15 || ac->total[symbol] == 0) return NoCode();
    o.Put(ac->shifted[symbol] | (static_cast<std::uint32_t>(c + (c >> 31)) & Mask(size)), ac->total[symbol]);
  }
  if (k < 63) {
    if (ac->total[0x00] == 0) return NoCode();
    o.Put(ac->shifted[0x00], ac->total[0x00]);
  }
  return 0;
}

// After a block coded with result r: on a failure the bits go back to the
// cursor and r is answered; else the output buffer is written out once it
// holds more than a flush (-1 when that fails), and 0 answered.
__attribute__((always_inline)) inline int AfterBlock(CompStruct* cs, LocalBits& o, int r) {
  JpegCursor& c = cs->jpeg->cursor;
  if (r != 0) {
    o.Store(c);
    return r;
  }
  if (o.out > o.flushAt) {
    o.Store(c);
    if (funcJpegFlush(cs) != 0) return -1;
    o = LocalBits(c, cs->bufferSize);
  }
  return 0;
}

int EncodeBlocksPortable(CompStruct* cs, JpegComponent* const* comps, const std::int16_t* blocks, int count) {
  LocalBits o(cs->jpeg->cursor, cs->bufferSize);
  for (int i = 0; i < count; ++i)
    if (const int r = AfterBlock(cs, o, EncodeBlockChecked(o, comps[i], blocks + 64 * i))) return r;
  o.Store(cs->jpeg->cursor);
  return 0;
}

// The vector coder (AVX2 with BMI1 and BMI2): the zigzag step hands over
// each coefficient's magnitude and value bits, and a block whose AC
// magnitudes all stay below 2^fastSize of its table needs no check per
// symbol: its size is a bit scan, its code and length one load each from
// the table of codes moved up by their size, and its value bits one
// BZHI. The step runs a block ahead of the coder, so that what it stores
// has left the store queue before the coder reads it.
__attribute__((target("avx2,bmi,bmi2"), always_inline)) inline int EncodeBlockFast(LocalBits& o, JpegComponent* comp,
                                                                                  const std::int16_t* block,
                                                                                  const JpegZigzagBlock& z) {
  const JpegHuffTable* ac = comp->acCodes;
  if (__builtin_expect(z.wide || ac->fastSize == 0, 0)) {
    LocalBits t = o;   // o's own address stays untaken
    const int r = EncodeBlockChecked(t, comp, block);
    o = t;
    return r;
  }
  if (!PutDc(o, comp, block[0])) return NoCode();
  std::uint64_t rest = z.nonzero & ~std::uint64_t{1};
  const std::uint16_t* magnitude = reinterpret_cast<const std::uint16_t*>(z.magnitude);
  const std::uint16_t* value = reinterpret_cast<const std::uint16_t*>(z.value);
  std::size_t next = 1;   // the zigzag position after the last one coded
  while (rest != 0) {
    const std::size_t k = static_cast<std::size_t>(__builtin_ctzll(rest));
    rest &= rest - 1;
    std::size_t run = k - next;
    next = k + 1;
    for (; __builtin_expect(run > 15, 0); run -= 16) o.Put(ac->shifted[0xF0], ac->total[0xF0]);
    // The magnitude is below 2^15 here: its size is the bit scan plus 1.
    const unsigned size = (31u ^ static_cast<unsigned>(__builtin_clz(magnitude[k]))) + 1;
    const std::size_t symbol = (run << 4) + size;
    o.Put(ac->shifted[symbol] | _bzhi_u32(value[k], size), ac->total[symbol]);
  }
  if (next < 64) o.Put(ac->shifted[0x00], ac->total[0x00]);
  return 0;
}

__attribute__((target("avx2,bmi,bmi2"))) int EncodeBlocksAvx2(CompStruct* cs, JpegComponent* const* comps,
                                                             const std::int16_t* blocks, int count) {
  JpegZigzagBlock zz[2];
  ZigzagStep(blocks, comps[0]->acCodes->wideBits, &zz[0]);
  LocalBits o(cs->jpeg->cursor, cs->bufferSize);
  for (int i = 0; i < count; ++i) {
    if (i + 1 < count) ZigzagStep(blocks + 64 * (i + 1), comps[i + 1]->acCodes->wideBits, &zz[(i + 1) & 1]);
    if (const int r = AfterBlock(cs, o, EncodeBlockFast(o, comps[i], blocks + 64 * i, zz[i & 1]))) return r;
  }
  o.Store(cs->jpeg->cursor);
  return 0;
}

}  // namespace

int funcEncodeBlock(CompStruct* cs, JpegComponent* comp, const std::int16_t* block) {
  return funcEncodeBlocks(cs, &comp, block, 1);
}

int funcEncodeBlocks(CompStruct* cs, JpegComponent* const* comps, const std::int16_t* blocks, int count) {
  if (cs->jpeg->simd >= kCodecSimdAvx2) return EncodeBlocksAvx2(cs, comps, blocks, count);
  return EncodeBlocksPortable(cs, comps, blocks, count);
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
