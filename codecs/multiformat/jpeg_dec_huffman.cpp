// JPEG reader, entropy decoding: the bit reader's byte-wise fill and its
// window on the input, the look-ahead tables, the search for longer
// codes, and restart markers. The block decoder of sequential scans
// (ISO/IEC 10918-1 F.2.2) is inlined from jpeg_dec_huffman.h.
#include <cstring>

#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/jpeg_dec.h"
#include "codecs/multiformat/jpeg_dec_huffman.h"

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

int funcJPEGRefillWindow(DecompStruct* ds) {
  JPEGBitReader& r = ds->jpeg->reader;
  if (r.end - r.next >= kJpegReaderReserve) return 0;
  const bool stoppedAtEnd = r.atMarker && r.next >= r.end;
  ds->windowPos = static_cast<std::uint32_t>(r.next - ds->inputWindow);
  ds->windowFill = static_cast<std::uint32_t>(r.end - ds->inputWindow);
  funcWindowEnsure(ds, ds->inputCapacity);
  r.next = ds->inputWindow + ds->windowPos;
  r.end = ds->inputWindow + ds->windowFill;
  if (stoppedAtEnd && r.next < r.end && r.fakeBits <= r.bitCount) {
    // More data came: drop the one-bits appended at the old end.
    r.bitCount -= r.fakeBits;
    r.fakeBits = 0;
    r.atMarker = false;
  }
  return 0;
}

int funcJPEGReadRestart(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  JPEGBitReader& r = st->reader;
  funcJPEGRefillWindow(ds);
  const std::uint8_t* p = r.next;
  while (p + 1 < r.end) {
    if (p[0] == 0xFF && p[1] != 0x00 && p[1] != 0xFF) break;
    p += (p[0] == 0xFF && p[1] == 0x00) ? 2 : 1;
  }
  if (p + 1 >= r.end) return funcCodecFail(kCodecRestartMarker);
  r.next = p;
  if (p[1] == 0xD9) {
    r.atMarker = true;   // the image ends here
    return 0;
  }
  if (p[1] != 0xD0 + st->nextRestart) return funcCodecFail(kCodecRestartMarker);
  r.next = p + 2;
  r.bitBuffer = 0;
  r.bitCount = 0;
  r.fakeBits = 0;
  r.atMarker = false;
  st->nextRestart = static_cast<std::uint16_t>((st->nextRestart + 1) & 7);
  st->eobRun = 0;
  for (int k = 0; k < ds->componentCount; ++k)
    if (st->components[k].inScan) st->components[k].dcPred = 0;
  return 0;
}
