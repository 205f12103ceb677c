// Sequential JPEG decoding: the bit reader, Huffman decoding of blocks,
// restart markers, the output set-up and the MCU-row loop that hands
// blocks to the pixel path and strips of rows to the caller.
#include <cstring>

#include "codecs/multiformat/codec_cpu.h"
#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_formats.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/jpeg_dec.h"
#include "codecs/multiformat/jpeg_dec_bits.h"
#include "codecs/multiformat/jpeg_dec_loop.h"
#include "codecs/multiformat/pixel_services.h"

#ifdef QUOR_CODEC_TEST_HOOKS
JpegBlockHook gJpegBlockHook = nullptr;
#endif

namespace {

constexpr std::uint32_t kSequentialWindow = 9216;

int Fail(DecompStruct* ds, int code) {
  funcJPEGFreeDecoder(ds);
  return funcCodecFail(code);
}

}  // namespace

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
  st->simd = funcCodecSimd();
  st->idctPair = funcJPEGIdctPairKernel(st->useMmx, st->simd);
  for (int k = 0; k < ds->componentCount; ++k) {
    JPEGComponent& c = st->components[k];
    if (funcJPEGComponentScale(ds, k, st->maxH, st->maxV) < 0) return -1;
    c.inverseDct = funcJPEGIdctKernel(st->useMmx, st->simd);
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

int funcJPEGDeliverStrip(DecompStruct* ds, std::uint64_t d) {
  JpegDecoderState* st = ds->jpeg;
  const std::uint32_t first = st->scaledFirstRow;
  const std::uint64_t end = static_cast<std::uint64_t>(first) + st->rowsToProduce;
  const bool rgbOut = ds->outputKind == 3 || ds->outputKind == 4;
  const int nc = ds->componentCount;
  std::uint32_t skip = 0, rows;
  if (d >= first) {
    rows = static_cast<std::uint32_t>(end - d < st->stripRows ? end - d : st->stripRows);
  } else {
    skip = static_cast<std::uint32_t>(first - d);
    const std::uint64_t stop = d + st->stripRows < end ? d + st->stripRows : end;
    rows = static_cast<std::uint32_t>(stop - first);
  }
  if (rows == 0) return 0;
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
  return 0;
}

namespace {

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
      // The MCUs straight from the entropy-coded data of the interleaved
      // scan; the restart marker after an MCU when an interval ends there
      // (none follows the scan's last interval).
      // Small MCUs go to the two halves of the block buffer in turn, so
      // that the last one's coefficients stay while the next is decoded.
      constexpr int kHalf = sizeof st->mcuBlocks / sizeof st->mcuBlocks[0] / 2;
      const bool alternate = 64 * st->blocksPerMcu <= kHalf;
      result = funcJPEGOutputLoopT(
          ds,
          [ds, st, alternate](std::uint32_t mcu, bool, std::uint64_t* acMask) -> const std::int16_t* {
            std::int16_t* blocks = st->mcuBlocks + (alternate && (mcu & 1) ? kHalf : 0);
            if (funcJPEGDecodeMcuInline(ds, mcu, blocks, acMask) < 0) return nullptr;
            if (ds->restartInterval && mcu + 1 < st->mcuCount && ++st->restartCount == ds->restartInterval) {
              st->restartCount = 0;
              if (funcJPEGRestart(ds) < 0) return nullptr;
            }
            return blocks;
          },
          alternate);
    }
  }
  const int code = funcGetCodecError();
  funcJPEGFreeDecoder(ds);
  return (result < 0 || code) ? funcCodecFail(code ? code : kCodecReadFailed) : 0;
}
