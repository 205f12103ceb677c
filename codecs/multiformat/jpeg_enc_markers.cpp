// JPEG writer: compression parameters (quality, tables, components, JFIF
// defaults), the segment writers, the header sequences, the restart-header
// form, the progressive scan scripts, the choice of colour converter, and
// the output buffer's flushes. The segment writers are called by name,
// not through method slots filled at the start (funcSetMarkerMethods).
#include <cstring>

#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/jpeg_enc.h"

// Builds everything in a JPEG stream that comes before the coded data: parameter defaults,
// quantiser and Huffman tables, and the marker segments. The header sequences run the segment
// writers in stream order, and their bytes go through funcPutBytes into the cursor's buffer, which
// the flushes drain through funcCompWrite. The defaults have to be in place first, since the
// writers emit only installed tables and read the component records. A table's written flag keeps
// it from going out twice, so a later step may safely ask for it again. Write failures inside
// funcPutBytes surface through the codec error code that Group checks.
const JpegScanRecord kColorScanScript[] = {
    {{1, 1, 1, 0}, 0, 0, 0, 1},  {{1, 0, 0, 0}, 1, 5, 0, 2},  {{0, 0, 1, 0}, 1, 63, 0, 1},
    {{0, 1, 0, 0}, 1, 63, 0, 1}, {{1, 0, 0, 0}, 6, 63, 0, 2}, {{1, 0, 0, 0}, 1, 63, 2, 1},
    {{1, 1, 1, 0}, 0, 0, 1, 0},  {{0, 0, 1, 0}, 1, 63, 1, 0}, {{0, 1, 0, 0}, 1, 63, 1, 0},
    {{1, 0, 0, 0}, 1, 63, 1, 0}, {{0, 0, 0, 0}, 0, 0, 0, 0}};

// Each record holds the component flags, the band's first and last coefficient, then the high and
// low bit positions. Luma AC first goes out without its two lowest bits (0, 2), then {2, 1} and
// {1, 0} each add one bit. The record that selects no component closes the list.
const JpegScanRecord kGrayScanScript[] = {
    {{1, 0, 0, 0}, 0, 0, 0, 1},  {{1, 0, 0, 0}, 1, 5, 0, 2}, {{1, 0, 0, 0}, 6, 63, 0, 2},
    {{1, 0, 0, 0}, 1, 63, 2, 1}, {{1, 0, 0, 0}, 0, 0, 1, 0}, {{1, 0, 0, 0}, 1, 63, 1, 0},
    {{0, 0, 0, 0}, 0, 0, 0, 0}};

namespace {

// Clearing the whole table also clears its written flag, so a freshly installed table is emitted
// by the next funcWriteDHT.
void InstallHuffman(JpegHuffTable* t, const JpegHuffmanSpec& spec) {
  std::memset(t, 0, sizeof *t);
  std::memcpy(t->bits, spec.bits, 16);
  std::memcpy(t->values, spec.values, spec.count);
  t->valueCount = spec.count;
  t->installed = 1;
}

void Byte(CompStruct* cs, unsigned b) {
  const std::uint8_t v = static_cast<std::uint8_t>(b);
  funcPutBytes(cs, &v, 1);
}

// JPEG stores 16-bit fields high byte first, whatever the host's byte order: 67 goes out as 00 43.
void Word(CompStruct* cs, unsigned w) {
  const std::uint8_t v[2] = {static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)};
  funcPutBytes(cs, v, 2);
}

void Marker(CompStruct* cs, unsigned code) {
  Byte(cs, 0xFF);
  Byte(cs, code);
}

}  // namespace

// Gives a percentage for the base tables: quality 20 gives 250, 50 gives 100, 75 gives 50. The
// clamp keeps the result between 1000 and 10, and also keeps the divisor from being zero.
int funcQualityScale(int quality) {
  if (quality < 5) quality = 5;
  if (quality > 95) quality = 95;
  return quality < 50 ? 5000 / quality : 200 - 2 * quality;
}

void funcSetQuantTable(JpegQuantTable* table, const std::uint8_t* base, int scale, bool force8) {
  table->precision = 0;
  table->written = 0;
  for (int i = 0; i < 64; ++i) {
    // Rounds to nearest: base 16 at scale 50 gives 850 / 100 = 8. Base 1 at scale 10 gives 0,
    // which the next line raises to 1 because a divisor must not be zero.
    long v = (static_cast<long>(base[i]) * scale + 50) / 100;
    if (v < 1) v = 1;
    if (v > 32767) v = 32767;
    if (force8 && v > 255) v = 255;
    // A single entry above 255 switches the whole table to 16-bit entries; with force8 this cannot
    // happen.
    if (v > 255) table->precision = 1;
    table->entry[i] = static_cast<std::uint16_t>(v);
  }
  table->installed = 1;
}

int funcSetJpegDefaults(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  if (cs->colorSpace >= 5) return funcCodecFail(kJpegColorSpaceUnknown);
  const bool gray = cs->colorSpace == 1;
  cs->precision = 8;
  // An out-of-range quality becomes 75 here rather than the nearest limit, so the clamp in
  // funcQualityScale has no effect on this path.
  if (cs->quality < 5 || cs->quality > 95) cs->quality = 75;
  const int scale = funcQualityScale(cs->quality);
  funcSetQuantTable(&st->quant[0], kJpegLumaQuant, scale, true);
  if (!gray) funcSetQuantTable(&st->quant[1], kJpegChromaQuant, scale, true);
  InstallHuffman(&st->dc[0], kJpegDcLuma);
  InstallHuffman(&st->ac[0], kJpegAcLuma);
  if (!gray) {
    InstallHuffman(&st->dc[1], kJpegDcChroma);
    InstallHuffman(&st->ac[1], kJpegAcChroma);
  }
  cs->dcTableCount = cs->acTableCount = gray ? 1 : 2;
  // The caller's restart interval stands for sequential images (DRI in
  // the header, a marker every that many MCUs); progressive scans carry
  // no restart markers, so there it becomes 0.
  if (cs->progressive) cs->restartInterval = 0;
  cs->restartNumber = 0;
  // A missing density, or JFIF switched off, is replaced by a plain 1:1 ratio with unit 0, and
  // APP0 is then written.
  if (cs->writeJfif == 0 || cs->densityX == 0 || cs->densityY == 0) {
    cs->densityX = cs->densityY = 1;
    cs->densityUnit = 0;
    cs->writeJfif = 1;
  }
  std::memset(st->comp, 0, sizeof st->comp);
  if (gray) {
    st->comp[0] = JpegComponent{};
    st->comp[0].id = 1;
    st->comp[0].h = st->comp[0].v = 1;
    cs->componentCount = 1;
  } else {
    for (int c = 0; c < 3; ++c) {
      st->comp[c].id = static_cast<std::uint8_t>(c + 1);
      // Luma is sampled 2 x 2 against 1 x 1 for chroma, so one MCU covers 16 x 16 pixels with four
      // luma blocks and one block of each chroma component.
      st->comp[c].h = st->comp[c].v = c == 0 ? 2 : 1;
      st->comp[c].quantTable = st->comp[c].dcTable = st->comp[c].acTable = c == 0 ? 0 : 1;
    }
    cs->componentCount = 3;
    cs->writeJfif = 1;
  }
  for (int c = 0; c < cs->componentCount; ++c) st->comp[c].inScan = 1;
  cs->scanComponents = cs->componentCount;
  return 0;
}

// The output buffer: what lies beyond its first bufferSize bytes waits
// while those go out; at the end all of it goes.
int funcJpegFlush(CompStruct* cs) {
  JpegCursor& c = cs->jpeg->cursor;
  if (c.pos <= cs->bufferSize) return 0;
  const std::int64_t wrote = funcCompWrite(cs, c.buffer, cs->bufferSize);
  // The tail moves to the front even after a short write, so the cursor stays consistent. With
  // bufferSize 4096 and pos 5000, 904 bytes remain. memmove is needed because the two ranges may
  // overlap.
  std::memmove(c.buffer, c.buffer + cs->bufferSize, c.pos - cs->bufferSize);
  c.pos -= cs->bufferSize;
  if (wrote != static_cast<std::int64_t>(cs->bufferSize)) return funcCodecFail(kCodecShortWrite);
  return 0;
}

int funcJpegFlushAll(CompStruct* cs) {
  JpegCursor& c = cs->jpeg->cursor;
  const std::size_t n = c.pos;
  // The position is reset before the write, so the buffer counts as empty even when the write
  // fails.
  c.pos = 0;
  if (n == 0) return 0;
  const std::int64_t wrote = funcCompWrite(cs, c.buffer, n);
  if (wrote != static_cast<std::int64_t>(n)) return funcCodecFail(kCodecShortWrite);
  return 0;
}

// Header bytes go straight into outBuffer; a long header (COM texts) is
// written out in flush-sized pieces on the way.
void funcPutBytes(CompStruct* cs, const void* bytes, std::size_t n) {
  JpegCursor& c = cs->jpeg->cursor;
  const std::uint8_t* p = static_cast<const std::uint8_t*>(bytes);
  while (n > 0) {
    std::size_t room = kJpegOutBufferBytes - c.pos;
    // A piece never passes the end of the buffer; the rest waits for the next pass, after the
    // flush has made room.
    std::size_t k = n < room ? n : room;
    std::memcpy(c.buffer + c.pos, p, k);
    c.pos += k;
    p += k;
    n -= k;
    if (c.pos > kJpegFlushBytes) funcJpegFlush(cs);   // a failed write leaves its code set
  }
}

int funcWriteAPP0(CompStruct* cs) {
  static const std::uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0, 1, 1};
  Marker(cs, 0xE0);
  // The length counts itself: 2 + 7 identifier and version bytes + 1 unit + 4 density + 2
  // thumbnail size (0 x 0) = 16.
  Word(cs, 16);
  funcPutBytes(cs, kJfif, sizeof kJfif);
  Byte(cs, cs->densityUnit);
  Word(cs, cs->densityX);
  Word(cs, cs->densityY);
  Word(cs, 0);
  return 0;
}

int funcWriteFileHeader(CompStruct* cs) {
  Marker(cs, 0xD8);
  if (cs->writeJfif) funcWriteAPP0(cs);
  return 0;
}

int funcWriteDQT(CompStruct* cs, int n) {
  if (n < 0 || n > 3 || !cs->jpeg->quant[n].installed) return funcCodecFail(kJpegNoDqtTable);
  JpegQuantTable& t = cs->jpeg->quant[n];
  // Cb and Cr share table 1, so the second request for it succeeds without writing anything.
  if (t.written) return 0;
  Marker(cs, 0xDB);
  // 2 length bytes, 1 precision and number byte, then 64 entries of one byte (67) or two (131).
  Word(cs, t.precision ? 131 : 67);
  Byte(cs, (t.precision ? 16 : 0) + n);
  for (int k = 0; k < 64; ++k) {
    // The entries are kept in natural order and reach the stream in zigzag order.
    const unsigned v = t.entry[kJpegZigzag[k]];
    if (t.precision) Word(cs, v);
    else Byte(cs, v);
  }
  t.written = 1;
  return 0;
}

int funcWriteDHT(CompStruct* cs, int n, int acClass) {
  if (n < 0 || n > 1) return funcCodecFail(kJpegNoDhtTable);
  JpegHuffTable& t = acClass ? cs->jpeg->ac[n] : cs->jpeg->dc[n];
  if (!t.installed) return funcCodecFail(kJpegNoDhtTable);
  if (t.written) return 0;
  Marker(cs, 0xC4);
  // 19 is 2 length bytes, 1 class and number byte and 16 code-length counts; a table of 12 values
  // gives 31.
  Word(cs, 19u + t.valueCount);
  Byte(cs, (acClass ? 16 : 0) + n);
  funcPutBytes(cs, t.bits, 16);
  funcPutBytes(cs, t.values, t.valueCount);
  t.written = 1;
  return 0;
}

int funcWriteDRI(CompStruct* cs, std::uint16_t interval) {
  // An interval already set may only be repeated, not changed; 0 means none has been chosen yet.
  if (cs->restartInterval != 0 && cs->restartInterval != interval)
    return funcCodecFail(kJpegRestartConflict);
  Marker(cs, 0xDD);
  Word(cs, 4);
  Word(cs, interval);
  cs->restartInterval = interval;
  return 0;
}

int funcWriteSOF(CompStruct* cs, std::uint8_t code) {
  Marker(cs, code);
  Word(cs, 8u + 3u * cs->componentCount);
  Byte(cs, cs->precision);
  Word(cs, cs->height);
  Word(cs, cs->width);
  Byte(cs, cs->componentCount);
  for (int c = 0; c < cs->componentCount; ++c) {
    const JpegComponent& k = cs->jpeg->comp[c];
    Byte(cs, k.id);
    // Both factors share one byte, horizontal in the high half: 2 x 2 gives 34 (0x22).
    Byte(cs, k.h * 16u + k.v);
    Byte(cs, k.quantTable);
  }
  return 0;
}

int funcWriteSOS(CompStruct* cs) {
  Marker(cs, 0xDA);
  // The count comes from scanComponents but the entries from the inScan flags, so whoever sets up
  // a scan must keep the two in step. Three components give a length of 12.
  Word(cs, 6u + 2u * cs->scanComponents);
  Byte(cs, cs->scanComponents);
  for (int c = 0; c < cs->componentCount; ++c) {
    const JpegComponent& k = cs->jpeg->comp[c];
    if (!k.inScan) continue;
    unsigned dc = k.dcTable, ac = k.acTable;
    if (cs->progressive) {
      // A progressive scan names only the tables it uses: AC scans the AC table, first DC scans
      // the DC table, and DC refinement neither, as it sends raw bits. Unused selectors are 0.
      if (cs->scanSs > 0) dc = 0;
      else if (cs->scanAh > 0) dc = ac = 0;
      else ac = 0;
    }
    Byte(cs, k.id);
    Byte(cs, dc * 16 + ac);
  }
  Byte(cs, cs->scanSs);
  Byte(cs, cs->scanSe);
  Byte(cs, cs->scanAh * 16u + cs->scanAl);
  return 0;
}

int funcWriteSegment(CompStruct* cs, std::uint8_t code, const void* bytes, std::size_t n) {
  if (n > 65533) n = 65533;   // the length field holds at most 65535
  Marker(cs, code);
  Word(cs, static_cast<unsigned>(n + 2));
  funcPutBytes(cs, bytes, n);
  return 0;
}

int funcWriteEOI(CompStruct* cs) {
  Marker(cs, 0xD9);
  return 0;
}

// Quantiser tables go out before SOF. Baseline (C0) needs 8-bit samples and Huffman table numbers
// 0 or 1; otherwise a sequential frame is marked extended (C1).
int funcWriteFrameHeader(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  bool baseline = cs->precision == 8;
  for (int c = 0; c < cs->componentCount; ++c) {
    if (funcWriteDQT(cs, st->comp[c].quantTable) != 0) return -1;
    if (st->comp[c].dcTable > 1 || st->comp[c].acTable > 1) baseline = false;
  }
  return funcWriteSOF(cs, cs->progressive ? 0xC2 : (baseline ? 0xC0 : 0xC1));
}

int funcWriteAllTables(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  for (int n = 0; n < 4; ++n)
    if (st->quant[n].installed && funcWriteDQT(cs, n) != 0) return -1;
  for (int n = 0; n < 2; ++n) {
    if (st->dc[n].installed && funcWriteDHT(cs, n, 0) != 0) return -1;
    if (st->ac[n].installed && funcWriteDHT(cs, n, 1) != 0) return -1;
  }
  return 0;
}

namespace {

int WriteComments(CompStruct* cs) {
  if (cs->comments == nullptr) return 0;
  for (const char* const* t = cs->comments; *t != nullptr; ++t)
    if (funcWriteSegment(cs, 0xFE, *t, std::strlen(*t)) != 0) return -1;
  return 0;
}

// Each group of segments ends with a flush; a failed write answers -1.
int Group(CompStruct* cs) {
  // funcPutBytes returns nothing, so a write that failed within the group is noticed only through
  // the error code. A code left set from earlier also fails the group.
  if (funcGetCodecError() != kCodecOk) return -1;
  return funcJpegFlush(cs);
}

}  // namespace

int funcJpegSequentialHeader(CompStruct* cs) {
  cs->scanSs = 0;
  cs->scanSe = 63;
  cs->scanAh = cs->scanAl = 0;
  if (funcSetJpegDefaults(cs) != 0) return -1;
  if (funcWriteFileHeader(cs) != 0 || Group(cs) != 0) return -1;
  if (funcWriteFrameHeader(cs) != 0 || Group(cs) != 0) return -1;
  if (WriteComments(cs) != 0 || Group(cs) != 0) return -1;
  // The quantiser tables already went out with the frame header, so normally only the Huffman
  // tables are added here.
  if (funcWriteAllTables(cs) != 0 || Group(cs) != 0) return -1;
  if (cs->restartInterval != 0 && funcWriteDRI(cs, cs->restartInterval) != 0) return -1;
  if (funcWriteSOS(cs) != 0 || Group(cs) != 0) return -1;
  return 0;
}

// Stops before any Huffman table or SOS, which belong to the individual scans. The DQT loop adds
// only installed tables that no component refers to.
int funcJpegStartProgressive(CompStruct* cs) {
  if (funcSetJpegDefaults(cs) != 0) return -1;
  if (funcWriteFileHeader(cs) != 0 || Group(cs) != 0) return -1;
  if (funcWriteFrameHeader(cs) != 0 || Group(cs) != 0) return -1;
  if (WriteComments(cs) != 0 || Group(cs) != 0) return -1;
  for (int n = 0; n < 4; ++n)
    if (cs->jpeg->quant[n].installed && funcWriteDQT(cs, n) != 0) return -1;
  return Group(cs);
}

// The restart-header form: SOI, DRI (one interval per row of 8-pixel
// MCUs), all tables, SOF0, SOS, then FF fill up to a multiple of 4 bytes.
// The writer uses it for gray sequential images only, whose header length
// is a multiple of 4 already, so no fill byte ever stands after SOS.
int funcJpegRestartHeader(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  // Restarts the cursor from nothing, dropping any pending bytes and bits. The defaults are not
  // set here, so tables and components must already be in place.
  st->cursor.pos = 0;
  st->cursor.acc = 0;
  st->cursor.bits = 0;
  cs->writeJfif = 0;
  Marker(cs, 0xD8);
  // Rounds up to whole MCUs: width 100 gives 13. An interval set earlier to another value makes
  // this fail.
  if (funcWriteDRI(cs, static_cast<std::uint16_t>((cs->width + 7) / 8)) != 0) return -1;
  // The tables may already have gone out in an earlier header; without clearing the flags,
  // funcWriteAllTables would skip them.
  for (auto& q : st->quant) q.written = 0;
  for (int n = 0; n < 2; ++n) st->dc[n].written = st->ac[n].written = 0;
  if (funcWriteAllTables(cs) != 0) return -1;
  if (funcWriteSOF(cs, 0xC0) != 0 || funcWriteSOS(cs) != 0) return -1;
  while (st->cursor.pos % 4 != 0) Byte(cs, 0xFF);
  return Group(cs);
}

int funcChooseColorConverter(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  const bool gray = cs->colorSpace == 1;
  // Indexed input takes one byte per pixel even at depths below 8 bits; depth 1 falls through to
  // the error.
  if (cs->bitsPerPixel >= 2 && cs->bitsPerPixel <= 8) {
    cs->inputPixelBytes = 1;
    st->convertStart = funcIndexedConvStart;
    st->convertEnd = funcIndexedConvEnd;
    st->convertRows = gray ? funcIndexedToGray : funcIndexedToYCbCr;
  } else if (cs->bitsPerPixel == 24) {
    cs->inputPixelBytes = 3;
    st->convertStart = funcRGBConvStart;
    st->convertEnd = funcRGBConvEnd;
    if (cs->useMmx) st->convertRows = gray ? funcRGBToGrayMmx : funcRGBToYCbCrMmx;
    else st->convertRows = gray ? funcRGBToGray : funcRGBToYCbCr;
  } else {
    return funcCodecFail(kJpegInputDepth);
  }
  return 0;
}
