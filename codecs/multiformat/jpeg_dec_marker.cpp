// JPEG reader front: the header reader, the marker reader and its segment
// readers, Huffman table derivation, the frame's sampling and output
// geometry, the entropy-data cursor, the tear-down and the comment reader.
#include <cstdio>
#include <cstring>

#include "codecs/multiformat/codec_cpu.h"
#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_formats.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/jpeg_common.h"
#include "codecs/multiformat/jpeg_dec.h"
#include "codecs/multiformat/pixel_services.h"

namespace {

// Segments that are read whole must fit the window.
constexpr std::uint32_t kLongestSegment = kCodecWindowSize - 2;


// Unsigned subtraction, so windowPos must never pass windowFill; it would wrap to a huge count.
std::uint32_t Unread(const DecompStruct* ds) { return ds->windowFill - ds->windowPos; }
const std::uint8_t* At(const DecompStruct* ds) { return ds->inputWindow + ds->windowPos; }
// JPEG stores its 16-bit numbers high byte first: 0x01 0x02 gives 258.
unsigned Be16(const std::uint8_t* p) { return (static_cast<unsigned>(p[0]) << 8) | p[1]; }

// Brings the whole segment at windowPos (marker, length, body) into the
// window; answers its length field, or -1 with code 9.
int NeedSegment(DecompStruct* ds) {
  if (funcWindowEnsure(ds, 4) < 4) return funcCodecFail(kCodecUnexpectedEnd);
  // The length field counts its own two bytes but not the marker's two. A segment therefore spans
  // len + 2 bytes from windowPos, and its body holds len - 2.
  const unsigned len = Be16(At(ds) + 2);
  if (len < 2 || len >= kLongestSegment) return funcCodecFail(kCodecUnexpectedEnd);
  if (funcWindowEnsure(ds, len + 2) < len + 2) return funcCodecFail(kCodecUnexpectedEnd);
  return static_cast<int>(len);
}

int funcJPEGMarkSOI(DecompStruct* ds) {
  ds->markersSeen |= 0x01;
  ds->windowPos += 2;
  return 1;
}

int funcJPEGMarkEOI(DecompStruct* ds) {
  ds->markersSeen |= kJpegMarkerEOI;
  ds->windowPos += 2;
  return 1;
}

// Checks the whole frame header before it stores sizes or sets the SOF bit, so a refused header
// leaves those fields as they were. With headerOnly set it writes no component records, which lets
// header reading run while ds->jpeg is null.
int funcJPEGReadSOF(DecompStruct* ds, int headerOnly) {
  const int len = NeedSegment(ds);
  if (len < 0) return -1;
  // One frame per image: a second frame header would change the records
  // that the buffers were sized for.
  if ((ds->markersSeen & kJpegMarkerSOF) || (ds->jpeg && ds->jpeg->frameRead))
    return funcCodecFail(kCodecJpegUnsupported);
  const std::uint8_t* p = At(ds) + 4;
  // The fixed part is 8 bytes: length (2), precision (1), height (2), width (2) and component
  // count (1). Three more bytes follow for each component, so the only lengths accepted below are
  // 11 for one component and 17 for three.
  if (len < 8) return funcCodecFail(kCodecJpegUnsupported);
  const int nf = p[5];
  if ((nf != 1 && nf != 3) || len != 8 + 3 * nf || p[0] != 8)
    return funcCodecFail(kCodecJpegUnsupported);
  const unsigned height = Be16(p + 1), width = Be16(p + 3);
  // JPEG lets a frame give height 0 and supply the real value later in a DNL segment; that form is
  // refused here.
  if (width == 0 || height == 0) return funcCodecFail(kCodecBadDimensions);
  int hmax = 1, vmax = 1;
  for (int k = 0; k < nf; ++k) {
    // One byte holds both sampling factors, horizontal in the high half: 0x21 means h = 2, v = 1.
    const int h = p[7 + 3 * k] >> 4, v = p[7 + 3 * k] & 15;
    if (h < 1 || h > 4 || v < 1 || v > 4) return funcCodecFail(kCodecJpegUnsupported);
    // Ids must differ because funcJPEGReadSOS looks a component up by id and stops at the first
    // match; a second one with the same id could never be reached.
    for (int j = 0; j < k; ++j)
      if (p[6 + 3 * j] == p[6 + 3 * k]) return funcCodecFail(kCodecJpegUnsupported);
    hmax = h > hmax ? h : hmax;
    vmax = v > vmax ? v : vmax;
  }
  // The pixel path places a component's blocks at 1, 2 or 4 times their
  // size only (a frame sampled 3x1 has a factor of 3): refused here, with
  // the code its placement would give.
  for (int k = 0; nf > 1 && k < nf; ++k) {
    const int h = p[7 + 3 * k] >> 4, v = p[7 + 3 * k] & 15;
    // With a largest factor of 4, an own factor of 1, 2 or 4 passes and 3 fails on the remainder.
    // With a largest of 3, an own factor of 3 passes (ratio 1) and 1 fails (ratio 3).
    const auto placeable = [](int largest, int own) { return largest % own == 0 && (largest / own) != 3; };
    if (!placeable(hmax, h)) return funcCodecFail(kCodecScaleX);
    if (!placeable(vmax, v)) return funcCodecFail(kCodecScaleY);
  }
  ds->markersSeen |= kJpegMarkerSOF;
  ds->precision = p[0];
  ds->height = static_cast<std::uint16_t>(height);
  ds->width = static_cast<std::uint16_t>(width);
  ds->componentCount = static_cast<std::uint8_t>(nf);
  if (!headerOnly) {
    JpegDecoderState* st = ds->jpeg;
    for (int k = 0; k < nf; ++k) {
      JPEGComponent& c = st->components[k];
      std::memset(&c, 0, sizeof c);
      c.id = p[6 + 3 * k];
      c.hSamp = static_cast<std::uint8_t>(p[7 + 3 * k] >> 4);
      c.vSamp = static_cast<std::uint8_t>(p[7 + 3 * k] & 15);
      // Stored unchecked, because the quantization table may still follow the frame header;
      // funcJPEGSampling checks the selector once the tables are in.
      c.quantSel = p[8 + 3 * k];
      // A single component is coded block by block whatever its factors.
      if (nf == 1) c.hSamp = c.vSamp = 1;
    }
    st->frameRead = 1;
  }
  ds->windowPos += static_cast<std::uint32_t>(len) + 2;
  return 1;
}

// One segment may carry several tables back to back, so the loop runs until its bytes are used up.
// A table with 12 values takes 17 + 12 = 29 bytes; alone in its segment it comes with a length
// field of 31.
int funcJPEGReadDHT(DecompStruct* ds, int headerOnly) {
  const int len = NeedSegment(ds);
  if (len < 0) return -1;
  ds->markersSeen |= 0x10;
  if (!headerOnly) {
    const std::uint8_t* p = At(ds) + 4;
    int left = len - 2;
    while (left > 0) {
      // 17 bytes are the class and id byte plus the sixteen counts, one for each code length.
      if (left < 17) return funcCodecFail(kCodecHuffmanCount);
      const int tc = p[0] >> 4, th = p[0] & 15;
      if (tc > 1 || th > 1) return funcCodecFail(kCodecHuffmanClass);
      int total = 0;
      for (int l = 1; l <= 16; ++l) total += p[l];
      // Sixteen byte counts can add up to 4080, so the total is held to 256 and to the bytes left
      // before it sizes the copy into values.
      if (total > 256) return funcCodecFail(kCodecHuffmanTooMany);
      if (17 + total > left) return funcCodecFail(kCodecHuffmanCount);
      JPEGHuffTable* t = tc ? &ds->jpeg->acTables[th] : &ds->jpeg->dcTables[th];
      // Clearing the record also clears defined, which is set again only after the derivation
      // succeeds. A bad redefinition therefore leaves the table undefined instead of half old and
      // half new.
      std::memset(t, 0, sizeof *t);
      t->tableClass = static_cast<std::uint8_t>(tc);
      t->tableId = static_cast<std::uint8_t>(th);
      for (int l = 1; l <= 16; ++l) t->bits[l] = p[l];
      std::memcpy(t->values, p + 17, static_cast<std::size_t>(total));
      t->codeCount = static_cast<std::uint16_t>(total);
      if (funcJPEGDeriveHuffman(ds, t) < 0) return -1;
      t->defined = 1;
      p += 17 + total;
      left -= 17 + total;
    }
  }
  ds->windowPos += static_cast<std::uint32_t>(len) + 2;
  return 1;
}

int funcJPEGReadDQT(DecompStruct* ds, int headerOnly) {
  const int len = NeedSegment(ds);
  if (len < 0) return -1;
  ds->markersSeen |= 0x20;
  if (!headerOnly) {
    const std::uint8_t* p = At(ds) + 4;
    int left = len - 2;
    while (left > 0) {
      const int pq = p[0] >> 4, tq = p[0] & 15;
      if (tq > 3 || pq > 1) return funcCodecFail(kCodecQuantId);
      // One byte for precision and id, then 64 values of one byte (65 in all) or two bytes (129).
      const int size = pq ? 129 : 65;
      if (size > left) return funcCodecFail(kCodecQuantTable);
      JPEGQuantTable& t = ds->jpeg->quantTables[tq];
      t.tableId = static_cast<std::uint8_t>(tq);
      t.tablePrecision = static_cast<std::uint8_t>(pq);
      // Multipliers worked out from the previous values no longer hold; funcJPEGMultiplierTable
      // sets the state to 2 when it has rebuilt them.
      t.tableState = 0;
      // The file lists the values in zigzag order. They are stored at their places in the 8x8
      // block, row by row, so that funcJPEGMultiplierTable can pair values[i] with the scale
      // factor of the same index.
      for (int k = 0; k < 64; ++k)
        t.values[kJpegZigzag[k]] =
            static_cast<std::int16_t>(pq ? Be16(p + 1 + 2 * k) : p[1 + k]);
      t.defined = 1;
      p += size;
      left -= size;
    }
  }
  ds->windowPos += static_cast<std::uint32_t>(len) + 2;
  return 1;
}

int funcJPEGReadDRI(DecompStruct* ds) {
  const int len = NeedSegment(ds);
  if (len < 0) return -1;
  ds->markersSeen |= 0x40;
  // DNL shares this reader, so the marker's second byte decides whether the body is taken as a
  // restart interval.
  if (At(ds)[1] == 0xDD) {
    if (len != 4) return funcCodecFail(kCodecUnexpectedEnd);
    ds->restartInterval = static_cast<std::uint16_t>(Be16(At(ds) + 4));
  }
  // DNL (FFDC): the frame height is known from the frame header; skipped.
  ds->windowPos += static_cast<std::uint32_t>(len) + 2;
  return 1;
}

int funcJPEGReadSOS(DecompStruct* ds, int headerOnly) {
  const int len = NeedSegment(ds);
  if (len < 0) return -1;
  ds->markersSeen |= kJpegMarkerSOS;
  // Returns with windowPos still on the SOS marker; the caller has to stop on the flag, or it
  // would meet the same marker again.
  if (headerOnly) return 1;
  const std::uint8_t* p = At(ds) + 4;
  JpegDecoderState* st = ds->jpeg;
  const int ns = p[0];
  if (!st->frameRead || ns > ds->componentCount) return funcCodecFail(kCodecNoFrame);
  // Length (2), count (1), two bytes per component and three closing bytes: 8 for one component,
  // 12 for three.
  if (ns == 0 || len != 6 + 2 * ns) return funcCodecFail(kCodecBadScan);
  ds->scanComponents = static_cast<std::uint8_t>(ns);
  ds->scanComponentSet = 0;
  // A scan may name only some of the components, so marks left by the scan before must go first.
  for (int k = 0; k < ds->componentCount; ++k) st->components[k].inScan = 0;
  for (int i = 0; i < ns; ++i) {
    const std::uint8_t cs = p[1 + 2 * i], tables = p[2 + 2 * i];
    int k = 0;
    while (k < ds->componentCount && st->components[k].id != cs) ++k;
    if (k == ds->componentCount) return funcCodecFail(kCodecScanComponent);
    // Bit k stands for component k, so a scan of the first and third gives 0x05. A bit already set
    // means the scan names a component twice.
    if (ds->scanComponentSet & (1u << k)) return funcCodecFail(kCodecBadScan);
    ds->scanComponentSet = static_cast<std::uint8_t>(ds->scanComponentSet | (1u << k));
    st->components[k].dcSel = static_cast<std::uint8_t>(tables >> 4);
    st->components[k].acSel = static_cast<std::uint8_t>(tables & 15);
    st->components[k].inScan = 1;
  }
  ds->scanSs = p[1 + 2 * ns];
  ds->scanSe = p[2 + 2 * ns];
  ds->scanAh = static_cast<std::uint8_t>(p[3 + 2 * ns] >> 4);
  ds->scanAl = static_cast<std::uint8_t>(p[3 + 2 * ns] & 15);
  // windowPos now stands on the first byte of entropy-coded data, where funcJPEGInitReader starts
  // its cursor.
  ds->windowPos += static_cast<std::uint32_t>(len) + 2;
  return 1;
}

// Length-bearing segment: its length field and the rest, reading fresh
// windows as needed. A second 0xFF is a fill byte.
int funcJPEGSkipSegment(DecompStruct* ds) {
  if (At(ds)[1] == 0xFF) {
    // Moves one byte only, so the second 0xFF can open the real marker: FF FF DB is read next as
    // FF DB.
    ds->windowPos += 1;
    return 1;
  }
  if (funcWindowEnsure(ds, 4) < 4) return funcCodecFail(kCodecUnexpectedEnd);
  const unsigned len = Be16(At(ds) + 2);
  if (len < 2) return funcCodecFail(kCodecUnexpectedEnd);
  // Only the length field has to be in the window here, so this also handles segments that
  // NeedSegment would refuse as too long.
  if (!funcWindowSkip(ds, len + 2u)) return funcCodecFail(kCodecUnexpectedEnd);
  return 1;
}

int funcJPEGReadAPP0(DecompStruct* ds) {
  ds->markersSeen |= 0x08;
  // The fields used end at byte 14: marker (2), length (2), "JFIF" with its NUL (5), version (2),
  // unit (1) and horizontal density (2). A shorter rest is no error at this point; the skip below
  // decides.
  if (funcWindowEnsure(ds, 14) >= 14) {
    const std::uint8_t* p = At(ds);
    if (Be16(p + 2) >= 12 && std::memcmp(p + 4, "JFIF", 5) == 0) {
      const unsigned x = Be16(p + 12);
      // Unit 2 is dots per centimetre, so 118 becomes 118 x 254 / 100 = 299 per inch. Values in
      // other units are kept as they are.
      ds->dpi = static_cast<std::uint16_t>(p[11] == 2 ? x * 254 / 100 : x);
      // funcJPEGChooseMethods never treats a frame as plain RGB once this is set, whatever an
      // Adobe segment says.
      if (ds->jpeg) ds->jpeg->sawJfif = true;
    }
  }
  return funcJPEGSkipSegment(ds);
}

// Adobe's APP14: "Adobe", version, two flag words, then the transform
// flag (0: components as they are, 1: YCbCr).
int ReadAPP14(DecompStruct* ds) {
  if (ds->jpeg && funcWindowEnsure(ds, 16) >= 16) {
    const std::uint8_t* p = At(ds);
    if (Be16(p + 2) >= 14 && std::memcmp(p + 4, "Adobe", 5) == 0) {
      ds->jpeg->sawAdobe = true;
      ds->jpeg->adobeTransform = p[15];
    }
  }
  return funcJPEGSkipSegment(ds);
}

}  // namespace

// Puts windowPos on the next 0xFF whose second byte is not 0x00 and answers 1, or 0 when the input
// ends first. FF 00 is passed over because it stands for a data byte of 0xFF within coded data.
int funcJPEGFindMarker(DecompStruct* ds) {
  for (;;) {
    const std::uint8_t* w = ds->inputWindow;
    std::uint32_t i = ds->windowPos;
    while (i + 1 < ds->windowFill && !(w[i] == 0xFF && w[i + 1] != 0x00)) ++i;
    if (i + 1 < ds->windowFill) {
      ds->windowPos = i;
      return 1;
    }
    // Keep a last 0xFF: its second byte is in the next window.
    ds->windowPos = (i < ds->windowFill && w[i] == 0xFF) ? i : ds->windowFill;
    const std::uint32_t before = Unread(ds);
    // At most one byte is unread at this point, so a window that does not grow means the source is
    // used up; without this test the loop would never end.
    if (funcWindowEnsure(ds, ds->inputCapacity) <= before) return 0;
  }
}

// Handles one marker per call. Failures raised in this function free the decoder, so ds->jpeg is
// null afterwards; the segment readers only set the error code and leave the freeing to the
// caller.
int funcJPEGReadMarker(DecompStruct* ds, int headerOnly) {
  if (funcWindowEnsure(ds, 2) < 2) return funcJPEGFailFreeing(ds, kCodecUnexpectedEnd);
  if (At(ds)[0] != 0xFF && funcJPEGFindMarker(ds) != 1) return funcJPEGFailFreeing(ds, kCodecUnexpectedEnd);
  const std::uint8_t m = At(ds)[1];
  switch (m) {
    case 0x00:
      ds->windowPos += 1;
      return funcJPEGFindMarker(ds);
    case 0xC0:
      ds->progressive = 0;
      return funcJPEGReadSOF(ds, headerOnly);
    case 0xC2:
      ds->progressive = 1;
      return funcJPEGReadSOF(ds, headerOnly);
    // Of the frame types only baseline (C0) and progressive Huffman (C2) are read; extended
    // sequential, lossless, hierarchical and arithmetic-coded frames are refused.
    case 0xC1: case 0xC3: case 0xC5: case 0xC6: case 0xC7: case 0xC8: case 0xC9:
    case 0xCA: case 0xCB: case 0xCD: case 0xCE: case 0xCF: case 0xDE:
      return funcJPEGFailFreeing(ds, kCodecJpegUnsupported);
    case 0xC4:
      return funcJPEGReadDHT(ds, headerOnly);
    // Restart markers belong inside the coded data of a scan, so one met between segments is an
    // error.
    case 0xD0: case 0xD1: case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: case 0xD7:
      return funcJPEGFailFreeing(ds, kCodecUnexpectedRestart);
    case 0xD8:
      return funcJPEGMarkSOI(ds);
    case 0xD9:
      return funcJPEGMarkEOI(ds);
    case 0xDA:
      return funcJPEGReadSOS(ds, headerOnly);
    case 0xDB:
      return funcJPEGReadDQT(ds, headerOnly);
    case 0xDC: case 0xDD:
      return funcJPEGReadDRI(ds);
    case 0xE0:
      return funcJPEGReadAPP0(ds);
    case 0xEE:
      return ReadAPP14(ds);
    case 0x01:   // TEM: no length field
      ds->windowPos += 2;
      return 1;
    default:
      return funcJPEGSkipSegment(ds);
  }
}

// Rebuilds the canonical codes from the counts: codes of one length are consecutive, and the next
// length starts at the following code shifted left by one. With one code of length 2 and five of
// length 3, length 2 has code 00, length 3 has 010 to 110 (minCode 2, maxCode 6, valPtr 1), and
// length 4 starts at 1110.
int funcJPEGDeriveHuffman(DecompStruct*, JPEGHuffTable* t) {
  int total = 0;
  for (int l = 1; l <= 16; ++l) total += t->bits[l];
  if (total > 256) return funcCodecFail(kCodecHuffmanTooMany);
  std::int32_t code = 0;
  int index = 0;
  std::memset(t->lookLength, 0, sizeof t->lookLength);
  for (int l = 1; l <= 16; ++l) {
    const int n = t->bits[l];
    if (n == 0) {
      // No code is as low as -1, so a comparison with maxCode can never match at a length without
      // codes.
      t->maxCode[l] = -1;
    } else {
      t->valPtr[l] = static_cast<std::uint16_t>(index);
      t->minCode[l] = code;
      // Codes of one length must fit it (an over-full table is corrupt).
      if (code + n > (1 << l)) return funcCodecFail(kCodecHuffmanTooMany);
      for (int i = 0; i < n; ++i, ++code, ++index) {
        if (l <= 8) {
          const int shift = 8 - l;
          // Fills the entries for the 8-bit patterns that begin with this code: 010 has shift 5
          // and takes entries 64 to 95. The over-full check above keeps v below 256. An entry
          // whose lookLength stays 0 is not settled by its first 8 bits.
          for (int v = code << shift; v < ((code + 1) << shift); ++v) {
            t->lookLength[v] = static_cast<std::uint8_t>(l);
            t->lookValue[v] = t->values[index];
          }
        }
      }
      t->maxCode[l] = code - 1;
    }
    code <<= 1;
  }
  // Larger than any 17-bit number, so a search that goes up by length stops here at the latest.
  t->maxCode[17] = 0xFFFFF;
  funcJPEGBuildFastTable(t);
  return 1;
}

// Needs the frame header and the quantization tables to have been read. Works out the layout of an
// MCU and the size of each component in blocks; maxH and maxV are written only on success.
int funcJPEGSampling(DecompStruct* ds, int* maxH, int* maxV) {
  JpegDecoderState* st = ds->jpeg;
  int hmax = 1, vmax = 1, blocks = 0;
  for (int k = 0; k < ds->componentCount; ++k) {
    JPEGComponent& c = st->components[k];
    c.compBlocks = static_cast<std::uint8_t>(c.hSamp * c.vSamp);
    if (c.quantSel > 3 || !st->quantTables[c.quantSel].defined)
      return funcJPEGFailFreeing(ds, kCodecQuantUndefined);
    c.quantTable = &st->quantTables[c.quantSel];
    if (c.hSamp > hmax) hmax = c.hSamp;
    if (c.vSamp > vmax) vmax = c.vSamp;
    // Index of the component's first block within the MCU: components of 2x2, 1x1 and 1x1 start at
    // 0, 4 and 5, and the MCU has 6 blocks.
    c.unitOffset = static_cast<std::uint32_t>(blocks);
    blocks += c.compBlocks;
  }
  st->blocksPerMcu = static_cast<std::int16_t>(blocks);
  st->maxH = static_cast<std::uint8_t>(hmax);
  st->maxV = static_cast<std::uint8_t>(vmax);
  for (int k = 0; k < ds->componentCount; ++k) {
    JPEGComponent& c = st->components[k];
    // Exact for three components, since funcJPEGReadSOF refused factors that do not divide.
    // funcJPEGComponentScale later replaces both factors with ones that include the output scale.
    c.hFactor = static_cast<std::uint8_t>(hmax / c.hSamp);
    c.vFactor = static_cast<std::uint8_t>(vmax / c.vSamp);
    c.dcPred = 0;
    // Blocks covering the component's own samples.
    const std::uint32_t w = (static_cast<std::uint32_t>(ds->width) * c.hSamp + hmax - 1) / hmax;
    const std::uint32_t h = (static_cast<std::uint32_t>(ds->height) * c.vSamp + vmax - 1) / vmax;
    // Counts real samples, not MCU padding. For width 17 with factors 2 and 1, the first component
    // has 17 samples in 3 blocks although two MCUs hold 4, and the other has 9 samples in 2
    // blocks.
    c.blocksWide = (w + 7) / 8;
    c.blocksHigh = (h + 7) / 8;
  }
  *maxH = hmax;
  *maxV = vmax;
  return 0;
}

// Scales are in 1/2048, with 0 taken as 2048, and scaled sizes round up: 17 columns at 1024 give
// 9. Works out the MCU grid, the scaled strip sizes and the part of the picture to hand over.
int funcJPEGGeometry(DecompStruct* ds, int maxH, int maxV) {
  JpegDecoderState* st = ds->jpeg;
  const std::uint64_t sx = ds->scaleX ? ds->scaleX : 2048;
  const std::uint64_t sy = ds->scaleY ? ds->scaleY : 2048;
  auto up = [](std::uint64_t a) { return (a + 2047) >> 11; };
  if (ds->firstRow > ds->height || ds->firstColumn > ds->width)
    return funcJPEGFailFreeing(ds, kCodecBadDimensions);
  const std::uint32_t mcuW = 8u * static_cast<std::uint32_t>(maxH);
  st->mcuHeight = 8u * static_cast<std::uint32_t>(maxV);
  // Partial MCUs count as whole: 100x50 with 16x16 MCUs gives 7 per row and 4 rows, padded to
  // 112x64.
  st->mcusPerRow = (ds->width + mcuW - 1) / mcuW;
  st->mcuRows = (ds->height + st->mcuHeight - 1) / st->mcuHeight;
  st->mcuCount = st->mcusPerRow * st->mcuRows;
  st->paddedWidth = st->mcusPerRow * mcuW;
  st->paddedHeight = st->mcuRows * st->mcuHeight;
  st->scaledMcuHeight = st->stripRows = static_cast<std::uint32_t>(up(st->mcuHeight * sy));
  st->scaledWidth = st->bufferStride = static_cast<std::uint32_t>(up(st->paddedWidth * sx));
  st->scaledHeight = static_cast<std::uint32_t>(up(st->paddedHeight * sy));
  st->scaledFirstColumn = static_cast<std::uint32_t>(up(ds->firstColumn * sx));
  st->scaledFirstRow = static_cast<std::uint32_t>(up(ds->firstRow * sy));
  // Output size to the edges, kept inside the sample rows that exist.
  std::uint64_t w = up((ds->width - ds->firstColumn) * sx);
  std::uint64_t h = up((ds->height - ds->firstRow) * sy);
  // Neither subtraction can wrap: the first column and row were checked against the picture, which
  // is no larger than the padded size.
  if (w > st->scaledWidth - st->scaledFirstColumn) w = st->scaledWidth - st->scaledFirstColumn;
  const std::uint64_t rowsThere = static_cast<std::uint64_t>(st->mcuRows) * st->stripRows;
  if (h > rowsThere - st->scaledFirstRow) h = rowsThere - st->scaledFirstRow;
  // A window with no column or no row left would hand over empty rows.
  if (w == 0 || h == 0) return funcJPEGFailFreeing(ds, kCodecBadDimensions);
  // A smaller width asked for by the caller stands and a larger one is cut to w. A larger
  // outHeight is left alone; rowsToProduce below carries the limit instead.
  if (ds->outWidth == 0 || ds->outWidth > w) {
    if (w > 0xFFFF) return funcJPEGFailFreeing(ds, kCodecBadDimensions);
    ds->outWidth = static_cast<std::uint16_t>(w);
  }
  if (ds->outHeight == 0) {
    if (h > 0xFFFF) return funcJPEGFailFreeing(ds, kCodecBadDimensions);
    ds->outHeight = static_cast<std::uint16_t>(h);
  }
  st->rowsToProduce = static_cast<std::uint32_t>(ds->outHeight < h ? ds->outHeight : h);
  st->cropWidth = ds->outWidth;
  ds->batchRowBytes = st->scaledWidth;
  // Widened before multiplying, so the product is not cut to 32 bits.
  st->componentStripBytes = static_cast<std::uint64_t>(st->stripRows) * st->scaledWidth;
  st->stripPixels = static_cast<std::uint64_t>(st->cropWidth) * st->stripRows;
  return 0;
}

// The cursor holds its own copies of the window's bounds, so later changes to windowPos or
// windowFill do not reach it. Call this when windowPos is on the coded data.
int funcJPEGInitReader(DecompStruct* ds) {
  JPEGBitReader& r = ds->jpeg->reader;
  r.next = ds->inputWindow + ds->windowPos;
  r.end = ds->inputWindow + ds->windowFill;
  r.bitBuffer = 0;
  r.bitCount = 0;
  r.atMarker = false;
  r.fakeBits = 0;
  return 0;
}

// May be called repeatedly: freed pointers are set to null, and a call without ds->jpeg only
// clears the marker flags. In that case the window stays too, so funcJPEGReadHeader can release
// its own.
int funcJPEGFreeDecoder(DecompStruct* ds) {
  ds->markersSeen = 0;
  JpegDecoderState* st = ds->jpeg;
  if (st == nullptr) return 0;   // header reading holds nothing of its own
  funcCodecFree(ds->rowBuffer);
  ds->rowBuffer = nullptr;
  for (auto*& w : ds->readerWork) {
    funcCodecFree(w);
    w = nullptr;
  }
  funcWindowFree(ds);
  if (ds->colorMap) {
    funcFreeColorMap(ds->colorMap);
    funcCodecFree(ds->colorMap);
    ds->colorMap = nullptr;
  }
  for (auto*& t : st->colorTables) {
    funcCodecFree(t);
    t = nullptr;
  }
  for (auto*& b : st->sampleBuffers) {
    funcCodecFree(b);
    b = nullptr;
  }
  // Must come last, because the colour table and sample buffer pointers freed above live inside
  // this record.
  funcCodecFree(st);
  ds->jpeg = nullptr;
  return 0;
}

int funcJPEGFreeDecoderEntry(DecompStruct* ds) { return funcJPEGFreeDecoder(ds); }

int funcJPEGFailFreeing(DecompStruct* ds, int code) {
  funcJPEGFreeDecoder(ds);
  return funcCodecFail(code);
}

namespace {

// What the window keeps for the stream beside tables kept apart from it.
constexpr std::uint32_t kTablesRoom = 1024;

// Tables kept apart from the stream go into the window first, without
// their EOI, so that the marker reader meets them before the stream's own
// SOI; the source is then put back at the stream.
int TakeTables(DecompStruct* ds) {
  const std::uint32_t n = ds->jpegTablesBytes;
  // Four bytes are the least that hold an SOI and an EOI, and they keep the look at the last two
  // bytes within the data.
  if (n < 4 || n + kTablesRoom > ds->inputCapacity) return funcCodecFail(kCodecUnexpectedEnd);
  if (funcDecompSeek(ds, ds->jpegTablesAt, SEEK_SET) == -1) return funcCodecFail(kCodecSeekFailed);
  if (funcDecompRead(ds, ds->inputWindow, n) != static_cast<std::int64_t>(n)) return funcCodecFail(kCodecReadFailed);
  const std::uint8_t* t = ds->inputWindow;
  if (t[0] != 0xFF || t[1] != 0xD8) return funcCodecFail(kCodecBadHeaderId);
  ds->windowPos = 0;
  // Drops a closing EOI from the fill count: 574 bytes of tables leave 572. Left in, it would read
  // as the end of the image before the stream starts.
  ds->windowFill = t[n - 2] == 0xFF && t[n - 1] == 0xD9 ? n - 2 : n;
  if (funcDecompSeek(ds, ds->startOffset, SEEK_SET) == -1) return funcCodecFail(kCodecSeekFailed);
  return 0;
}

}  // namespace

int funcJPEGBeginSession(DecompStruct* ds, std::uint32_t capacity) {
  funcJPEGFreeDecoder(ds);
  ds->jpeg = static_cast<JpegDecoderState*>(funcCodecAlloc(sizeof(JpegDecoderState)));
  if (ds->jpeg == nullptr) return funcCodecFail(kCodecNoMemory);
  ds->jpeg->useMmx = ds->useMmx != 0;
  ds->markersSeen = 0;
  ds->restartInterval = 0;
  if (funcDecompSeek(ds, ds->startOffset, SEEK_SET) == -1) return funcJPEGFailFreeing(ds, kCodecSeekFailed);
  if (!funcWindowAlloc(ds, capacity)) return funcJPEGFailFreeing(ds, kCodecNoMemory);
  // The code set by TakeTables is fetched as the argument, before the freeing begins.
  if (ds->jpegTablesBytes > 0 && TakeTables(ds) < 0) return funcJPEGFailFreeing(ds, funcGetCodecError());
  if (funcWindowEnsure(ds, kCodecWindowSize) <= 2) return funcJPEGFailFreeing(ds, kCodecReadFailed);
  return 0;
}

// Reads markers in header-only mode up to the frame header, so it needs no decoder state. A window
// is borrowed only when there is none yet.
int funcJPEGReadHeader(DecompStruct* ds) {
  std::memcpy(ds->formatTag, "JPEG", 5);
  const std::int64_t savedPos = ds->readPos;
  bool ownWindow = false;
  if (ds->inputWindow == nullptr) {
    if (!funcWindowAlloc(ds, kCodecDetectBufferSize)) return funcCodecFail(kCodecNoMemory);
    ownWindow = true;
  }
  // Exits from here on go through this, so a borrowed window is released and readPos restored on
  // failure as well.
  auto finish = [&](int result) {
    if (ownWindow) funcWindowFree(ds);
    ds->readPos = savedPos;
    return result;
  };
  if (funcDecompSeek(ds, ds->startOffset, SEEK_SET) == -1)
    return finish(funcCodecFail(kCodecSeekFailed));
  ds->windowPos = ds->windowFill = 0;
  ds->windowSize = kCodecWindowSize;
  funcWindowEnsure(ds, kCodecWindowSize);
  ds->markersSeen = 0;
  while (!(ds->markersSeen & kJpegMarkerSOF)) {
    if (funcJPEGReadMarker(ds, 1) < 0) return finish(-1);
    // A scan or an end of image before the frame header means no size can be had, so the loop
    // stops with an error.
    if (ds->markersSeen & kJpegMarkerSOS) return finish(funcCodecFail(kCodecNoFrame));
    if (ds->markersSeen & kJpegMarkerEOI) return finish(funcCodecFail(kCodecScanBeforeFrame));
  }
  // funcJPEGReadSOF refuses a frame while the SOF bit is set, so the bit must not outlast this
  // reading.
  ds->markersSeen = 0;
  // Leave the source where the core's peek left it.
  if (funcDecompSeek(ds, savedPos, SEEK_SET) == -1 && ds->handle != -1)
    return finish(funcCodecFail(kCodecSeekFailed));
  if (ds->paletteOut) {
    if (ds->channels == 0) ds->channels = 3;
    if (ds->colours == 0) ds->colours = 256;
    ds->bitsPerPixel = ds->componentCount == 1 ? 8 : 24;
    // A copy, because funcColorCubePalette takes the count by address; ds->colours keeps the value
    // asked for.
    int colours = ds->colours;
    int r = (ds->outputKind == 1 || ds->componentCount == 1)
                ? funcGrayPalette(ds->channels, colours, nullptr, ds->paletteOut)
                : funcColorCubePalette(ds->channels, &colours, nullptr, ds->paletteOut);
    if (r < 0) return finish(-1);
    ds->paletteBuilt = 1;
  } else {
    ds->bitsPerPixel = ds->componentCount == 1 ? 8 : 24;
  }
  if (ds->useMmx) ds->useMmx = funcMmxForReading(ds->useMmx);
  return finish(1);
}

int funcJPEGReadHeaderEntry(DecompStruct* ds) { return funcJPEGReadHeader(ds); }

// Stores the comment texts one after another, each closed by a NUL, and returns how many were
// stored at least in part. With a 10-byte buffer, "hello" takes 6 bytes, then "worlds" has room
// for 3: "wor" is stored, 3 bytes are dropped and the result is 2. With a null buffer nothing is
// stored and droppedBytes gives the length of the texts.
int funcJPEGReadComments(DecompStruct* ds, char* buffer, std::uint16_t bufferSize,
                         std::uint16_t* droppedBytes) {
  std::uint32_t dropped = 0;
  if (droppedBytes) *droppedBytes = 0;
  const bool ownWindow = ds->inputWindow == nullptr;
  if (ownWindow && !funcWindowAlloc(ds, 9216)) return funcCodecFail(kCodecNoMemory);
  auto finish = [&](int result) {
    if (ownWindow) funcWindowFree(ds);
    ds->readPos = ds->startOffset;
    if (droppedBytes) *droppedBytes = static_cast<std::uint16_t>(dropped > 0xFFFF ? 0xFFFF : dropped);
    return result;
  };
  if (funcDecompSeek(ds, ds->startOffset, SEEK_SET) == -1)
    return finish(funcCodecFail(kCodecSeekFailed));
  ds->windowPos = ds->windowFill = 0;
  funcWindowEnsure(ds, kCodecWindowSize);
  std::uint32_t used = 0;
  int count = 0;
  ds->markersSeen = 0;
  while (!(ds->markersSeen & (kJpegMarkerSOS | kJpegMarkerEOI))) {
    // Asks for four bytes but accepts two, since an EOI may be the last thing in the source.
    if (funcWindowEnsure(ds, 4) < 2) return finish(funcCodecFail(kCodecUnexpectedEnd));
    if (At(ds)[0] != 0xFF && funcJPEGFindMarker(ds) != 1)
      return finish(funcCodecFail(kCodecUnexpectedEnd));
    const std::uint8_t m = At(ds)[1];
    if (m == 0xFE) {
      if (funcWindowEnsure(ds, 4) < 4) return finish(funcCodecFail(kCodecUnexpectedEnd));
      const unsigned len = Be16(At(ds) + 2);
      if (len < 2) return finish(funcCodecFail(kCodecUnexpectedEnd));
      ds->windowPos += 4;
      std::uint32_t n = len - 2;
      // Room for the text and its NUL after what is stored.
      const std::uint32_t room = (buffer && bufferSize > used + 1) ? bufferSize - used - 1 : 0;
      const std::uint32_t take = n < room ? n : room;
      std::uint32_t stored = 0;
      // A comment may be longer than what the window holds, so it is copied in pieces as the
      // window refills.
      while (stored < take) {
        const std::size_t have = funcWindowEnsure(ds, 1);
        if (have == 0) return finish(funcCodecFail(kCodecUnexpectedEnd));
        const std::uint32_t step = static_cast<std::uint32_t>(have < take - stored ? have : take - stored);
        std::memcpy(buffer + used + stored, At(ds), step);
        ds->windowPos += step;
        stored += step;
      }
      // An empty comment, or one with no room left, writes no NUL and is not counted.
      if (take > 0) {
        buffer[used + take] = '\0';
        used += take + 1;
        ++count;
      }
      dropped += n - take;
      if (!funcWindowSkip(ds, n - take)) return finish(funcCodecFail(kCodecUnexpectedEnd));
    } else if (m == 0xD8) {
      funcJPEGMarkSOI(ds);
    } else if (m == 0xD9) {
      ds->markersSeen |= kJpegMarkerEOI;
    } else if (m == 0xDA) {
      // Only the flag is set, which ends the loop; comments after the first scan header are not
      // read.
      ds->markersSeen |= kJpegMarkerSOS;
    } else if (m == 0x00) {
      ds->windowPos += 1;
      if (funcJPEGFindMarker(ds) != 1) return finish(funcCodecFail(kCodecUnexpectedEnd));
    } else if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      // These markers have no length field. Restart markers are stepped over here, whereas
      // funcJPEGReadMarker refuses them.
      ds->windowPos += 2;
    } else if (funcJPEGSkipSegment(ds) < 0) {
      return finish(-1);
    }
  }
  ds->markersSeen = 0;
  return finish(count);
}
