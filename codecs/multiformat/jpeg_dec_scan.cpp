// Sequential JPEG decoding: the bit reader, Huffman decoding of blocks,
// restart markers, the output set-up and the MCU-row loop that hands
// blocks to the pixel path and strips of rows to the caller.
#include <cstring>

#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_formats.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/jpeg_dec.h"
#include "codecs/multiformat/pixel_services.h"

#ifdef QUOR_CODEC_TEST_HOOKS
JpegBlockHook gJpegBlockHook = nullptr;
#endif

namespace {

// Bytes kept ahead of the reader: more than the longest block can take.
constexpr std::ptrdiff_t kReaderReserve = 1024;
constexpr std::uint32_t kSequentialWindow = 9216;

int Fail(DecompStruct* ds, int code) {
  funcJPEGFreeDecoder(ds);
  return funcCodecFail(code);
}

// Code for a block that could not be decoded: what the data holds where
// the reader stopped.
int StoppedCode(const JPEGBitReader& r, int fallback) {
  if (r.next + 1 < r.end && r.next[0] == 0xFF) {
    if (r.next[1] == 0xD9) return kCodecUnexpectedEnd;
    if (r.next[1] >= 0xD0 && r.next[1] <= 0xD7) return kCodecUnexpectedRestart;
  }
  return fallback;
}

}  // namespace

void funcJPEGFillBits(JPEGBitReader* r) {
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

int funcJPEGHuffDecode(JPEGBitReader* r, const JPEGHuffTable* t) {
  // Room for the longest code and the value bits after it.
  if (r->bitCount < 32) funcJPEGFillBits(r);
  const unsigned look = static_cast<unsigned>(r->bitBuffer >> (r->bitCount - 8)) & 0xFF;
  const int l = t->lookLength[look];
  if (l) {
    r->bitCount -= l;
    return t->lookValue[look];
  }
  return funcJPEGSlowDecode(t, r);
}

int funcJPEGDecodeBlock(DecompStruct* ds, JPEGComponent* c, std::int16_t* block) {
  JPEGBitReader* r = &ds->jpeg->reader;
  std::memset(block, 0, 64 * sizeof *block);
  int s = funcJPEGHuffDecode(r, c->dcTable);
  if (s < 0) return -1;
  if (s > 15) return funcCodecFail(kCodecBadHuffmanCode);
  const int diff = funcJPEGExtend(funcJPEGGetBits(r, s), s);
  c->dcPred = static_cast<std::int16_t>(c->dcPred + diff);
  block[0] = static_cast<std::int16_t>(c->dcPred);
  const JPEGHuffTable* ac = c->acTable;
  for (int k = 1; k < 64;) {
    const int rs = funcJPEGHuffDecode(r, ac);
    if (rs < 0) return -1;
    const int run = rs >> 4;
    s = rs & 15;
    if (s) {
      k += run;
      block[kJpegZigzag[k]] = static_cast<std::int16_t>(funcJPEGExtend(funcJPEGGetBits(r, s), s));
      ++k;
    } else if (rs == 0xF0) {
      k += 16;
    } else if (rs == 0) {
      break;
    } else {
      return funcCodecFail(kCodecBadAcSymbol);
    }
  }
  return 0;
}

int funcJPEGRefillWindow(DecompStruct* ds) {
  JPEGBitReader& r = ds->jpeg->reader;
  if (r.end - r.next >= kReaderReserve) return 0;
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

int funcJPEGRestart(DecompStruct* ds) {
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

int funcJPEGStartPass(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  for (int k = 0; k < ds->componentCount; ++k) {
    JPEGComponent& c = st->components[k];
    if (!c.inScan) continue;
    if (c.dcSel > 1 || !st->dcTables[c.dcSel].defined) return funcCodecFail(kCodecDcTable);
    if (c.acSel > 1 || !st->acTables[c.acSel].defined) return funcCodecFail(kCodecAcTable);
    c.dcTable = &st->dcTables[c.dcSel];
    c.acTable = &st->acTables[c.acSel];
    c.dcPred = 0;
  }
  return 1;
}

int funcJPEGStartOutput(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  for (int k = 0; k < ds->componentCount; ++k) {
    JPEGComponent& c = st->components[k];
    if (funcJPEGComponentScale(ds, k, st->maxH, st->maxV) < 0) return -1;
    c.inverseDct = st->useMmx ? funcJPEGInverseDCTMmx : funcJPEGInverseDCT;
    st->sampleBuffers[k] = static_cast<std::uint8_t*>(funcCodecAlloc(st->componentStripBytes + 32));
    if (st->sampleBuffers[k] == nullptr) return Fail(ds, kCodecNoMemory);
  }
  if (funcJPEGChooseMethods(ds, ds->outputKind, ds->ditherMethod) < 0) return Fail(ds, kCodecNoMemory);
  funcJPEGUseHalfChroma(ds);
  for (JPEGQuantTable& t : st->quantTables)
    if (t.defined) funcJPEGMultiplierTable(ds, &t);
  ds->rowBuffer = static_cast<std::uint8_t*>(funcCodecAlloc(3 * st->stripPixels + 32));
  if (ds->rowBuffer == nullptr) return Fail(ds, kCodecNoMemory);
  if (st->initColorMap && st->initColorMap(ds->colorMap) < 0) {
    const int code = funcGetCodecError();
    return Fail(ds, code ? code : kCodecNoMemory);
  }
  if (funcJPEGColorTables(ds) < 0) {
    const int code = funcGetCodecError();
    return Fail(ds, code);
  }
  return 1;
}

int funcJPEGOutputLoop(DecompStruct* ds, JpegBlockFetch fetch) {
  JpegDecoderState* st = ds->jpeg;
  const std::uint32_t first = st->scaledFirstRow;
  const std::uint64_t end = static_cast<std::uint64_t>(first) + st->rowsToProduce;
  const bool rgbOut = ds->outputKind == 3 || ds->outputKind == 4;
  const int nc = ds->componentCount;
  std::uint64_t d = 0;
  for (std::uint32_t row = 0; row < st->mcuRows && d < end; ++row, d += st->stripRows) {
    const bool visible = d + st->stripRows > first;
    for (std::uint32_t m = 0; m < st->mcusPerRow; ++m) {
      const std::uint32_t mcu = row * st->mcusPerRow + m;
      for (int k = 0; k < nc; ++k) {
        JPEGComponent& c = st->components[k];
        for (int i = 0; i < c.vSamp; ++i)
          for (int h = 0; h < c.hSamp; ++h) {
            std::int16_t* coef = st->coefBlock;
            if (fetch(ds, mcu, k, i * c.hSamp + h, coef, visible) < 0) return -1;
            if (!visible) continue;
            c.inverseDct(c.quantTable->multipliers, coef);
            c.placeBlock(st, c.hFactor, c.vFactor, st->sampleBuffers[k],
                         static_cast<std::uint32_t>(h) + static_cast<std::uint32_t>(c.hSamp) * m, i,
                         coef);
          }
      }
    }
    if (!visible) continue;
    std::uint32_t skip = 0, rows;
    if (d >= first) {
      rows = static_cast<std::uint32_t>(end - d < st->stripRows ? end - d : st->stripRows);
    } else {
      skip = static_cast<std::uint32_t>(first - d);
      const std::uint64_t stop = d + st->stripRows < end ? d + st->stripRows : end;
      rows = static_cast<std::uint32_t>(stop - first);
    }
    if (rows == 0) continue;
    const std::size_t offset = static_cast<std::size_t>(skip) * st->bufferStride;
    std::uint8_t* handed;
    if (st->grayIdentity) {
      const std::uint8_t* y = st->sampleBuffers[0] + offset + st->scaledFirstColumn;
      for (std::uint32_t r = 0; r < rows; ++r)
        std::memcpy(ds->rowBuffer + static_cast<std::size_t>(r) * st->cropWidth,
                    y + static_cast<std::size_t>(r) * st->bufferStride, st->cropWidth);
      handed = ds->rowBuffer;
    } else {
      const std::uint8_t* y = st->sampleBuffers[0] + offset;
      const std::uint8_t* c1 = nc == 3 ? st->sampleBuffers[1] + offset : y;
      const std::uint8_t* c2 = nc == 3 ? st->sampleBuffers[2] + offset : y;
      const int converted =
          st->halfChroma
              ? st->halfConvert(ds, y, st->sampleBuffers[1], st->sampleBuffers[2], ds->rowBuffer,
                                st->scaledFirstColumn, st->cropWidth, st->bufferStride, rows, skip)
              : st->convertRows(ds, y, c1, c2, ds->rowBuffer, st->scaledFirstColumn, st->cropWidth,
                                st->bufferStride, rows);
      if (converted < 0) return -1;
      handed = ds->rowBuffer;
      if (!rgbOut && st->mapRows) {
        st->mapRows(ds->colorMap, static_cast<int>(rows), ds->rowBuffer, st->sampleBuffers[0]);
        handed = st->sampleBuffers[0];
      }
    }
    ds->callbackResult = ds->rowCallback(0, ds->outRow, static_cast<int>(st->cropWidth),
                                         ds->outRow + static_cast<int>(rows), handed, ds->userData);
    if (ds->callbackResult != 0) return funcCodecFail(kCodecCallbackFailed);
    ds->outRow = static_cast<std::uint16_t>(ds->outRow + rows);
    ds->rowCounter = static_cast<std::uint16_t>(ds->rowCounter + st->mcuHeight);
  }
  return 0;
}

namespace {

// Blocks straight from the entropy-coded data of an interleaved scan.
int FetchCoded(DecompStruct* ds, std::uint32_t mcu, int k, int b, std::int16_t* coef, bool) {
  JpegDecoderState* st = ds->jpeg;
  JPEGBitReader& r = st->reader;
  JPEGComponent& c = st->components[k];
  funcJPEGRefillWindow(ds);
  // A failure that used bits from past the data's end is named by what
  // stopped the data; any other keeps the decoder's code.
  if (funcJPEGDecodeBlock(ds, &c, coef) < 0)
    return funcCodecFail(r.bitCount < r.fakeBits ? StoppedCode(r, funcGetCodecError())
                                                 : funcGetCodecError());
  if (r.bitCount < r.fakeBits) return funcCodecFail(StoppedCode(r, kCodecUnexpectedEnd));
#ifdef QUOR_CODEC_TEST_HOOKS
  if (gJpegBlockHook) {
    const std::uint32_t br = mcu / st->mcusPerRow * c.vSamp + static_cast<std::uint32_t>(b / c.hSamp);
    const std::uint32_t bc = mcu % st->mcusPerRow * c.hSamp + static_cast<std::uint32_t>(b % c.hSamp);
    gJpegBlockHook(k, br, bc, coef);
  }
#endif
  // No restart marker follows the scan's last interval.
  if (ds->restartInterval && k == ds->componentCount - 1 && b == c.compBlocks - 1 &&
      mcu + 1 < st->mcuCount && ++st->restartCount == ds->restartInterval) {
    st->restartCount = 0;
    if (funcJPEGRestart(ds) < 0) return -1;
  }
  return 0;
}

// Reads markers up to the first scan start.
int ReadToScan(DecompStruct* ds) {
  while (!(ds->markersSeen & kJpegMarkerSOS)) {
    if (funcJPEGReadMarker(ds, 0) < 0) return -1;
    if (ds->markersSeen & kJpegMarkerEOI) return Fail(ds, kCodecScanBeforeFrame);
  }
  return 0;
}

}  // namespace

int funcJPEGDecodeSequential(DecompStruct* ds) {
  funcSetCodecError(kCodecOk);
  ds->outRow = 0;
  if (funcJPEGBeginSession(ds, kSequentialWindow) < 0) return -1;
  if (ReadToScan(ds) < 0) {
    funcJPEGFreeDecoder(ds);
    return -1;
  }
  JpegDecoderState* st = ds->jpeg;
  int result;
  if (ds->progressive || ds->scanComponents != ds->componentCount) {
    result = funcJPEGDecodeStored(ds);
  } else {
    int maxH, maxV;
    result = -1;
    if (funcJPEGSampling(ds, &maxH, &maxV) == 0 && funcJPEGGeometry(ds, maxH, maxV) == 0 &&
        funcJPEGInitReader(ds) == 0 && funcJPEGStartPass(ds) > 0 && funcJPEGStartOutput(ds) > 0) {
      ds->rowCounter = static_cast<std::uint16_t>(st->scaledFirstRow);
      st->restartCount = 0;
      st->nextRestart = 0;
      result = funcJPEGOutputLoop(ds, FetchCoded);
    }
  }
  const int code = funcGetCodecError();
  funcJPEGFreeDecoder(ds);
  return (result < 0 || code) ? funcCodecFail(code ? code : kCodecReadFailed) : 0;
}
