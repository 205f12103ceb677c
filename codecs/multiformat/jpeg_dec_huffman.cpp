// JPEG reader, entropy decoding: the bit reader's byte-wise fill, the
// look-ahead tables, the search for longer codes, and the block
// decoder of sequential scans (ISO/IEC 10918-1 F.2.2), one block or a
// whole MCU at a time.
#include <cstring>

#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/jpeg_dec.h"
#include "codecs/multiformat/jpeg_dec_bits.h"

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
  constexpr int n = kJpegLookBits;
  for (std::uint32_t p = 0; p < (1u << n); ++p) {
    // The code the 8-bit look-ahead and the search find for these bits.
    int l = t->lookLength[p >> (n - 8)], symbol = t->lookValue[p >> (n - 8)];
    if (l == 0) {
      for (int len = 9; len <= n && l == 0; ++len) {
        const std::int32_t v = static_cast<std::int32_t>(p >> (n - len));
        if (v <= t->maxCode[len]) {
          l = len;
          symbol = t->values[(t->valPtr[len] + v - t->minCode[len]) & 0xFF];
        }
      }
    }
    std::uint32_t e = 0;
    if (l) {
      e = (static_cast<std::uint32_t>(symbol) << 12) | (static_cast<std::uint32_t>(l) << 8);
      // DC symbols are the value's size, AC ones a run and a size; a
      // value whose bits are among the 10 comes extended.
      const int s = t->tableClass ? (symbol & 15) : symbol;
      const bool sized = t->tableClass ? s != 0 : s <= 15;
      if (sized && l + s <= n) {
        const int bits = static_cast<int>((p >> (n - l - s)) & ((1u << s) - 1));
        const int value = funcJPEGExtend(bits, s);   // |value| < 2^9: 12 bits hold it
        e |= static_cast<std::uint32_t>(l + s);
        e |= static_cast<std::uint32_t>(value) << 20;
      }
    }
    t->fast[p] = e;
  }
}

int funcJPEGHuffDecode(JPEGBitReader* r, const JPEGHuffTable* t) {
  JpegBits b(*r);
  const int v = funcJPEGHuffDecodeBits(b, t);
  b.Save();
  return v;
}

int funcJPEGStoppedCode(const JPEGBitReader& r, int fallback) {
  if (r.next + 1 < r.end && r.next[0] == 0xFF) {
    if (r.next[1] == 0xD9) return kCodecUnexpectedEnd;
    if (r.next[1] >= 0xD0 && r.next[1] <= 0xD7) return kCodecUnexpectedRestart;
  }
  return fallback;
}
