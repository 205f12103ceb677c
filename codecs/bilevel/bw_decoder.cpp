// The 1-bit line decoders: T.4 one- and two-dimensional, T.6 with the
// uncompressed mode, the table-driven T.6 decoder, and the byte formats.
#include "codecs/bilevel/bw_decoder.h"

#include <cstring>

#include "codecs/bilevel/bw_codes.h"

namespace {

// The reader: a 64-bit accumulator whose top `n` bits are the next bits of
// the stream. It takes whole bytes from the input; on the way out the
// bytes it took but did not use are handed back, so the caller's state
// never holds more than it can store.
struct Reader {
  const std::uint8_t* in;
  std::uint32_t pos;
  std::uint64_t acc;
  int n;
  int loaded;

  Reader(const std::uint8_t* input, std::uint32_t* inputPos, std::uint32_t* bitBuffer,
         std::uint32_t* bitCount)
      : in(input), pos(*inputPos), acc(0), n(static_cast<int>(*bitCount > 32 ? 32 : *bitCount)),
        loaded(0) {
    if (n) acc = static_cast<std::uint64_t>(*bitBuffer) << (64 - n);
  }

  void save(std::uint32_t* inputPos, std::uint32_t* bitBuffer, std::uint32_t* bitCount) {
    int back = n / 8;
    if (back > loaded) back = loaded;
    n -= back * 8;
    pos -= static_cast<std::uint32_t>(back);
    *inputPos = pos;
    *bitCount = static_cast<std::uint32_t>(n);
    *bitBuffer = n ? static_cast<std::uint32_t>(acc >> (64 - n)) : 0;
  }

  // Tops the accumulator up with whole bytes (one 8-byte load) so that it
  // holds at least k bits. The load may look up to 8 bytes ahead; the
  // input always has the sentinels and slack behind it. Bits below the
  // counted ones are the stream's next bits too, so a later top-up ORs
  // the same values over them.
  inline void need(int k) {
    if (n >= k) return;
    std::uint64_t v;
    std::memcpy(&v, in + pos, 8);
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) v = __builtin_bswap64(v);
    const int bytes = (63 - n) >> 3;
    acc |= v >> n;
    pos += static_cast<std::uint32_t>(bytes);
    n += bytes * 8;
    loaded += bytes;
  }
  inline unsigned peek(int k) const { return static_cast<unsigned>(acc >> (64 - k)); }
  inline void consume(int k) {
    acc <<= k;
    n -= k;
  }
  // Consumes zero bits up to and including the next 1 bit; answers the
  // number of zeros.
  int skipZerosAndOne() {
    int zeros = 0;
    for (;;) {
      need(57);
      const int lz = acc ? __builtin_clzll(acc) : 64;
      if (lz >= n) {
        zeros += n;
        consume(n);
        continue;
      }
      consume(lz + 1);
      return zeros + lz;
    }
  }
};

// Mode codes, dispatched on the next 8 bits. mV0 is a run of V0 codes
// (each one bit 1): as many as the eight bits begin with, in `length`.
enum Mode : std::uint8_t { mV0, mP, mH, mV, mExt, mZero, mBad };
struct alignas(4) ModeEntry {  // one load a lookup
  Mode mode;
  std::int8_t delta;
  std::uint8_t length;
};

struct ModeTable {
  ModeEntry e[256];
  constexpr ModeTable() : e{} {
    for (int v = 0; v < 256; ++v) {
      ModeEntry m{mBad, 0, 8};
      if (v & 0x80) m = {mV0, 0, static_cast<std::uint8_t>(__builtin_clz((~static_cast<unsigned>(v) & 0xFFu) << 24 | 0xFFFFFFu))};
      else if ((v >> 5) == 3) m = {mV, 1, 3};
      else if ((v >> 5) == 2) m = {mV, -1, 3};
      else if ((v >> 5) == 1) m = {mH, 0, 3};
      else if ((v >> 4) == 1) m = {mP, 0, 4};
      else if ((v >> 2) == 3) m = {mV, 2, 6};
      else if ((v >> 2) == 2) m = {mV, -2, 6};
      else if ((v >> 1) == 3) m = {mV, 3, 7};
      else if ((v >> 1) == 2) m = {mV, -3, 7};
      else if ((v >> 1) == 1) m = {mExt, 0, 7};
      else if (v == 0) m = {mZero, 0, 8};
      e[v] = m;
    }
  }
};
constexpr ModeTable kModes{};

// One run of the colour's table, make-up codes included (BWDecodeWhiteRun
// and BWDecodeBlackRun, by the table): the run, or -1 for an invalid code. Stops adding once the run passes `limit`.
inline int decodeRun(Reader& r, const bwcodes::Entry* table, int limit) {
  int total = 0;
  for (;;) {
    r.need(13);
    const bwcodes::Entry e = table[r.peek(13)];
    if (e.run < 0) return -1;
    r.consume(e.length);
    total += e.run;
    if (e.run < 64 || total > limit) return total;
  }
}

inline const bwcodes::Entry* runTable(int colour) {
  return colour ? bwcodes::kBlackLookup : bwcodes::kWhiteLookup;
}

int decode1D(Reader& reader, std::int32_t* cur, int width) {
  Reader r = reader;  // kept in registers, as in decode2D
  int pos = 0;
  int colour = 0;
  int n = 0;
  int result = BWLineError;
  for (;;) {
    const int run = decodeRun(r, runTable(colour), width);
    if (run < 0) break;  // invalid code, EOL included
    pos += run;
    if (run == 0) {
      if (n == 0 && colour == 0 && pos == 0) {
        // a row that starts black
      } else if (n == 1 && colour == 1 && pos == 0) {
        n = 0;  // white 0, black 0 at the very start: nothing
        colour = 0;
        continue;
      } else {
        break;  // a zero-length run inside the row is damage
      }
    }
    if (pos >= width) {
      if (pos == width) result = BWLineOk;
      break;
    }
    cur[n++] = pos;
    colour ^= 1;
  }
  for (int i = 0; i < 5; ++i) cur[n + i] = width;
  reader = r;
  return result;
}

// b1 from a change `bi` of the right colour on: the first such change
// right of a0 (a0 < width, so the list's terminators end the search).
inline int nextB1(const std::int32_t* ref, int bi, int a0) {
  while (ref[bi] <= a0) bi += 2;
  return bi;
}

// The uncompressed mode, after its code, from a0 in `colour`: the
// changes it stores (counted in `n` whether or not it ends well), the
// position and colour it leaves, and false for a fault.
struct Uncompressed {
  int n, p, colour;
  bool ok;
};

[[gnu::noinline]] Uncompressed uncompressedMode(Reader& r, std::int32_t* cur, int n, int a0, int colour,
                                                int width, int most) {
  int p = a0;
  int last = colour;  // colour of the pixel before p
  int exitColour = -1;
  while (exitColour < 0) {
    r.need(12);
    int z = 0;
    while (z < 12 && !((r.acc << z) >> 63)) ++z;
    int whites;
    int black = 0;
    if (z <= 4) {
      r.consume(z + 1);
      whites = z;
      black = 1;
    } else if (z == 5) {
      r.consume(6);
      whites = 5;
    } else if (z <= 10) {
      r.consume(z + 1);
      whites = z - 6;
      exitColour = static_cast<int>(r.peek(1));
      r.consume(1);
    } else {
      return {n, p, -1, false};
    }
    if (p + whites + black > width || n + 2 > most) return {n, p, -1, false};
    if (whites) {
      if (last != 0) {
        if (n > 0 && p <= cur[n - 1]) return {n, p, -1, false};
        cur[n++] = p;
        last = 0;
      }
      p += whites;
    }
    if (black) {
      if (last != 1) {
        if (n > 0 && p <= cur[n - 1]) return {n, p, -1, false};
        cur[n++] = p;
        last = 1;
      }
      ++p;
    }
  }
  if (p == a0) return {n, p, -1, false};  // a mode that codes no pixel
  if (exitColour != last && p < width) {
    if (n >= most) return {n, p, -1, false};
    cur[n++] = p;
  }
  return {n, p, exitColour, true};
}

// Both runs of a horizontal mode one code at a time (make-up codes, long
// codes): -1 for an invalid one.
struct Runs {
  int run1, run2;
};

[[gnu::noinline]] Runs decodeRunsOneByOne(Reader& r, int colour, int width) {
  const int run1 = decodeRun(r, runTable(colour), width);
  return {run1, run1 < 0 ? -1 : decodeRun(r, runTable(colour ^ 1), width)};
}

// BWDecode2D (kTable false) and BWDecode2DTable (kTable true).
//
// A run of 0 (a horizontal mode's, or a vertical-left change onto a0) is
// kept as a change at the place of the one before it, as libtiff keeps it
// in the row it refers the next one to: the row below then finds its b1
// and b2 among them. Such pairs draw nothing. Every other change lies
// strictly right of the one before and left of the width; a row holds at
// most width + 2 changes (room for the white 0, black 0 that some writers
// open a row with), and one that would hold more is damage.
template <bool kTable>
int decode2D(Reader& reader, const std::int32_t* ref, std::int32_t* cur, int width) {
  // A local copy, so that the stores into the list cannot alias the
  // reader and it stays in registers.
  Reader r = reader;
  int a0 = 0;
  int colour = 0;
  int n = 0;
  int bi = 0;
  int b1 = ref[0];  // ref[bi], kept in hand
  const int most = width + 2;
  int result = BWLineOk;

  while (a0 < width) {
    r.need(8);
    const ModeEntry m = kModes.e[r.peek(8)];
    if (m.mode == mV) {
      r.consume(m.length);
      // The changes either side of b1, read beside it.
      const int before = ref[bi - 1], after = ref[bi + 1];
      const int a1 = b1 + m.delta;
      if (a1 < a0) goto fail;
      if (a1 >= width) {
        if (a1 > width && !kTable) goto fail;
        break;
      }
      if (n >= most) goto fail;
      cur[n++] = a1;
      a0 = a1;
      colour ^= 1;
      // b1 of the other colour: the change before b1, or (most often)
      // the one after it, chosen without a branch from the values in
      // hand; further ones only after a step right over short reference
      // runs.
      const int left = -static_cast<int>(before > a0);
      bi += 1 + 2 * left;
      b1 = after ^ ((before ^ after) & left);
      if (b1 <= a0) {
        bi = nextB1(ref, bi + 2, a0);
        b1 = ref[bi];
      }
    } else if (m.mode == mV0) {
      // k V0 codes: each change is b1 itself, and the next b1 the change
      // after it, so they copy k changes of the reference, up to the end
      // of the row if it comes among them (the reference's first change
      // at the width: from the terminators, never stale, as the first k
      // of eight are looked at). A change of the reference at the place
      // of the one before it (a run of 0) is no b1 after that one: the
      // codes from there on are taken again with b1 found past it.
      int k = m.length;
      unsigned end = 0, flat = 0;
      for (int i = 0; i < 8; ++i) end |= static_cast<unsigned>(ref[bi + i] >= width) << i;
      for (int i = 1; i < 8; ++i) flat |= static_cast<unsigned>(ref[bi + i] <= ref[bi + i - 1]) << i;
      flat &= (1u << k) - 1;
      if (flat) k = __builtin_ctz(flat);
      if (n + k > most) goto fail;
      std::memcpy(cur + n, ref + bi, 8 * sizeof(std::int32_t));
      end &= (2u << (k - 1)) - 1;
      if (end) {
        const int j = __builtin_ctz(end);
        r.consume(j + 1);
        n += j;
        if (ref[bi + j] > width && !kTable) goto fail;
        break;
      }
      r.consume(k);
      n += k;
      bi += k;
      a0 = cur[n - 1];
      colour ^= k & 1;
      if (ref[bi] <= a0) bi = nextB1(ref, bi, a0);
      b1 = ref[bi];
    } else if (m.mode == mP) {
      r.consume(4);
      const int b2 = ref[bi + 1];
      if (b2 < a0) goto fail;
      a0 = b2;
      bi += 2;
      // b1 right of a0 is looked for only once the row holds a change:
      // until then the change after b2 serves even at b2's place.
      if (a0 < width && n > 0) bi = nextB1(ref, bi, a0);
      b1 = ref[bi];
    } else if (m.mode == mH) {
      r.consume(3);
      int run1, run2;
      r.need(bwcodes::kPairBits);
      const bwcodes::Pair* pairs = colour ? bwcodes::kBlackWhitePairs : bwcodes::kWhiteBlackPairs;
      const bwcodes::Pair pair = pairs[r.peek(bwcodes::kPairBits)];
      if (pair.length) {
        r.consume(pair.length);
        run1 = pair.run1;
        run2 = pair.run2;
      } else {
        Reader t = r;
        const Runs runs = decodeRunsOneByOne(t, colour, width);
        r = t;
        run1 = runs.run1;
        run2 = runs.run2;
      }
      if (kTable) {
        if (run1 < 0) run1 = 32000;
        if (run2 < 0) run2 = 32000;
      } else if (run1 < 0 || run2 < 0) {
        goto fail;
      }
      const int a1 = a0 + run1;
      if (a1 >= width) {
        if ((a1 > width || run2 > 0) && !kTable) goto fail;
        break;
      }
      if (n + 1 >= most) goto fail;
      cur[n++] = a1;
      const int a2 = a1 + run2;
      if (a2 >= width) {
        if (a2 > width && !kTable) goto fail;
        break;
      }
      cur[n++] = a2;
      a0 = a2;
      bi = nextB1(ref, bi, a0);
      b1 = ref[bi];
    } else if (m.mode == mExt) {
      if (kTable) goto fail;
      r.need(10);
      if (r.peek(10) != 0x0F) goto fail;
      r.consume(10);
      // A copy of the reader goes to the rare paths, which keeps the
      // row loop's values in registers.
      Reader t = r;
      const Uncompressed u = uncompressedMode(t, cur, n, a0, colour, width, most);
      r = t;
      n = u.n;
      if (!u.ok) goto fail;
      a0 = u.p;
      colour = u.colour;
      if (a0 < width) {
        if ((bi & 1) != colour) --bi;
        bi = nextB1(ref, bi, a0);
        b1 = ref[bi];
      }
    } else if (m.mode == mZero) {
      result = a0 == 0 ? BWLinePageEnd : BWLineError;
      goto done;
    } else {
      goto fail;
    }
  }
  goto done;
fail:
  result = BWLineError;
done:
  for (int i = 0; i < (kTable ? 7 : 5); ++i) cur[n + i] = width;
  reader = r;
  return result;
}

// BWFindEol's walk, the searches past fill (BWSkipFill) and past damage to
// the next EOL (BWSkipToEol) through skipZerosAndOne.
int findEol(Reader& r, int kind) {
  int count = 0;
  int tag = 0;
  while (count < 6) {
    r.need(12);
    const unsigned v = r.peek(12);
    if (v == 1) {
      r.consume(12);
    } else if (v == 0) {
      r.skipZerosAndOne();  // fill, then the EOL's 1 bit
    } else {
      if (count == 1) return kind == 1 ? tag : 0;
      // Damage: skip past the next run of 11 or more zeros and its 1 bit.
      while (r.skipZerosAndOne() < 11) {
      }
      count = 0;
    }
    ++count;
    if (kind == 1) {
      r.need(1);
      tag = static_cast<int>(r.peek(1));
      r.consume(1);
    }
  }
  return BWLinePageEnd;
}

// Byte formats: the coded bytes a row may take at most.
inline int byteBudget(int rowBytes) { return 2 * rowBytes + 16; }

int rleDecode(std::uint8_t* row, int rowBytes, const std::uint8_t* data, bool* complete) {
  int out = 0;
  int in = 0;
  const int budget = byteBudget(rowBytes);
  while (out < rowBytes && in < budget) {
    const std::uint8_t b = data[in++];
    if (b < 0xC0) {
      row[out++] = static_cast<std::uint8_t>(~b);
      continue;
    }
    int count = b & 0x3F;
    const std::uint8_t v = static_cast<std::uint8_t>(~data[in++]);
    while (count-- > 0 && out < rowBytes) row[out++] = v;
  }
  if (out < rowBytes) std::memset(row + out, 0, static_cast<std::size_t>(rowBytes - out));
  *complete = out == rowBytes;
  return in;
}

int unpackBits(std::uint8_t* row, int widthInBits, const std::uint8_t* data, bool* complete) {
  const int rowBytes = (widthInBits + 7) / 8;
  int out = 0;
  int in = 0;
  const int budget = byteBudget(rowBytes);
  while (out < rowBytes && in < budget) {
    const int h = data[in++];
    if (h < 128) {
      for (int i = 0; i <= h; ++i) {
        const std::uint8_t v = data[in++];
        if (out < rowBytes) row[out++] = v;
      }
    } else if (h > 128) {
      const std::uint8_t v = data[in++];
      for (int i = 0; i < 257 - h && out < rowBytes; ++i) row[out++] = v;
    }
  }
  if (out < rowBytes) std::memset(row + out, 0, static_cast<std::size_t>(rowBytes - out));
  *complete = out == rowBytes;
  return in;
}

}  // namespace

int BWDecode1D(BWChangeList current, int width, int /*line*/, const std::uint8_t* input,
               std::uint32_t* inputPos, std::uint32_t* bitBuffer, std::uint32_t* bitCount) {
  Reader r(input, inputPos, bitBuffer, bitCount);
  const int result = decode1D(r, current, width);
  r.save(inputPos, bitBuffer, bitCount);
  return result;
}

int BWDecode2D(const std::int32_t* reference, BWChangeList current, int width, int /*line*/,
               const std::uint8_t* input, std::uint32_t* inputPos, std::uint32_t* bitBuffer,
               std::uint32_t* bitCount) {
  Reader r(input, inputPos, bitBuffer, bitCount);
  const int result = decode2D<false>(r, reference, current, width);
  r.save(inputPos, bitBuffer, bitCount);
  return result;
}

int BWDecode2DTable(const std::int32_t* reference, BWChangeList current, int width,
                    int /*line*/, const std::uint8_t* input, std::uint32_t* inputPos,
                    std::uint32_t* bitBuffer, std::uint32_t* bitCount) {
  Reader r(input, inputPos, bitBuffer, bitCount);
  const int result = decode2D<true>(r, reference, current, width);
  r.save(inputPos, bitBuffer, bitCount);
  return result;
}

int BWFindEol(int kind, const std::uint8_t* input, std::uint32_t* inputPos,
              std::uint32_t* bitBuffer, std::uint32_t* bitCount) {
  Reader r(input, inputPos, bitBuffer, bitCount);
  const int result = findEol(r, kind);
  r.save(inputPos, bitBuffer, bitCount);
  return result;
}

int BWUnpackBits(std::uint8_t* row, int widthInBits, const std::uint8_t* data) {
  bool complete;
  return unpackBits(row, widthInBits, data, &complete);
}

int BWRleDecodeRow(std::uint8_t* row, int rowBytes, const std::uint8_t* data) {
  bool complete;
  return rleDecode(row, rowBytes, data, &complete);
}

int BWDecodeLine(int compression, BWChangeList reference, BWChangeList current, int width,
                 int line, const std::uint8_t* input, std::uint32_t* inputPos,
                 std::uint32_t* bitBuffer, std::uint32_t* bitCount) {
  if (width <= 0) return BWLineError;
  const int code = compression & 0xFF;
  switch (code) {
    case BWCompMH:
    case BWCompMR:
    case BWCompT6:
    case BWCompMRVariant:
    case BWCompMHAligned:
    case BWCompT6Table:
      break;
    case BWCompRaw:
      BWRowToChanges(input + *inputPos, current, width);
      *inputPos += static_cast<std::uint32_t>((width + 7) / 8);
      return BWLineOk;
    case BWCompRle:
    case BWCompPackBits: {
      auto* row = reinterpret_cast<std::uint8_t*>(reference);
      bool complete;
      int used;
      if (code == BWCompRle) {
        used = rleDecode(row, width / 8, input + *inputPos, &complete);
        if (width % 8) row[width / 8] = 0;
      } else {
        used = unpackBits(row, width, input + *inputPos, &complete);
      }
      *inputPos += static_cast<std::uint32_t>(used);
      BWRowToChanges(row, current, width);
      return complete ? BWLineOk : BWLineError;
    }
    default:
      return BWLineError;
  }

  Reader r(input, inputPos, bitBuffer, bitCount);
  int result = BWLineError;
  switch (code) {
    case BWCompMH:
      for (;;) {
        if (findEol(r, 0) == BWLinePageEnd) {
          result = BWLinePageEnd;
          break;
        }
        if (decode1D(r, current, width) != BWLineError) {
          result = BWLineOk;
          break;
        }
      }
      break;
    case BWCompT6:
      result = decode2D<false>(r, reference, current, width);
      break;
    case BWCompT6Table:
      result = decode2D<true>(r, reference, current, width);
      break;
    case BWCompMR: {
      int tag = findEol(r, 1);
      if (tag == BWLinePageEnd) {
        result = BWLinePageEnd;
        break;
      }
      result = tag ? decode1D(r, current, width) : decode2D<false>(r, reference, current, width);
      if (result == BWLinePageEnd) result = BWLineError;  // zeros where a row is due
      // After damage only a one-dimensional row can be decoded again.
      while (result == BWLineError) {
        tag = findEol(r, 1);
        if (tag == BWLinePageEnd) {
          result = BWLinePageEnd;
          break;
        }
        if (tag == 1) result = decode1D(r, current, width);
      }
      if (result != BWLinePageEnd) result = BWLineOk;
      break;
    }
    case BWCompMRVariant: {
      int tag = 0;
      if (line <= 1) tag = findEol(r, 1);
      if (line == 0 && tag == 1)
        result = decode1D(r, current, width);
      else
        result = decode2D<false>(r, reference, current, width);
      break;
    }
    case BWCompMHAligned:
      result = decode1D(r, current, width);
      break;
    default:
      break;
  }
  r.save(inputPos, bitBuffer, bitCount);
  if (code == BWCompMHAligned) *bitCount &= ~7u;
  return result;
}
