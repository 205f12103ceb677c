// The JPEG reader's output: a scan's tables and the output's set-up
// (kernels, methods, buffers, colour tables), and the strip of rows that
// each MCU row gives, converted and mapped, to the caller. The loop that
// fills the strips is inlined into each decoder (jpeg_dec_loop.h).
#include <cstring>

#include "codecs/multiformat/codec_cpu.h"
#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/jpeg_dec.h"
#include "codecs/multiformat/jpeg_dec_loop.h"

// Sets up a JPEG's output and passes each MCU row on to the caller. funcJPEGStartPass ties a
// scan's components to their Huffman tables, and funcJPEGStartOutput picks the kernels and
// allocates the buffers that funcJPEGOutputLoopT renders into. For each MCU row that reaches the
// crop window, that loop calls funcJPEGDeliverStrip, which clips the strip to the window, converts
// it and hands it to the row callback. All three work on the decoder state in ds->jpeg, so the
// set-up must come before the first strip.
int funcJPEGDeliverStrip(DecompStruct* ds, std::uint64_t d) {
  JpegDecoderState* st = ds->jpeg;
  const std::uint32_t first = st->scaledFirstRow;
  const std::uint64_t end = static_cast<std::uint64_t>(first) + st->rowsToProduce;
  const bool rgbOut = ds->outputKind == 3 || ds->outputKind == 4;
  const int nc = ds->componentCount;
  std::uint32_t skip = 0, rows;
  // d is the strip's first row in the scaled image. With first 10, 20 rows to produce and strips
  // of 8, d = 8 gives skip 2 and 6 rows, d = 16 all 8, and d = 24 the last 6.
  if (d >= first) {
    rows = static_cast<std::uint32_t>(end - d < st->stripRows ? end - d : st->stripRows);
  } else {
    skip = static_cast<std::uint32_t>(first - d);
    const std::uint64_t stop = d + st->stripRows < end ? d + st->stripRows : end;
    // This cannot wrap, since the output loop calls only for strips that end past `first`.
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
    // The half-chroma converter gets its chroma buffers from their start, with `skip` to place the
    // rows; the general one gets all planes already moved down.
    const int converted =
        st->halfChroma
            ? st->halfConvert(ds, y, st->sampleBuffers[1], st->sampleBuffers[2], ds->rowBuffer,
                              st->scaledFirstColumn, st->cropWidth, st->bufferStride, rows, skip)
            : st->convertRows(ds, y, c1, c2, ds->rowBuffer, st->scaledFirstColumn, st->cropWidth,
                              st->bufferStride, rows);
    if (converted < 0) return -1;
    handed = ds->rowBuffer;
    if (!rgbOut && st->mapRows) {
      // The luma buffer can take the mapped rows: its samples are already converted, and the next
      // MCU row renders it anew.
      st->mapRows(ds->colorMap, static_cast<int>(rows), ds->rowBuffer, st->sampleBuffers[0]);
      handed = st->sampleBuffers[0];
    }
  }
  ds->callbackResult = ds->rowCallback(0, ds->outRow, static_cast<int>(st->cropWidth),
                                       ds->outRow + static_cast<int>(rows), handed, ds->userData);
  if (ds->callbackResult != 0) return funcCodecFail(kCodecCallbackFailed);
  ds->outRow = static_cast<std::uint16_t>(ds->outRow + rows);
  // Advances by the full MCU height even when the crop window cut the strip, unlike outRow.
  ds->rowCounter = static_cast<std::uint16_t>(ds->rowCounter + st->mcuHeight);
  return 0;
}

int funcJPEGStartPass(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  for (int k = 0; k < ds->componentCount; ++k) {
    JPEGComponent& c = st->components[k];
    if (!c.inScan) continue;
    // The range test comes first, as the selector then indexes the table array.
    if (c.dcSel > 1 || !st->dcTables[c.dcSel].defined) return funcCodecFail(kCodecDcTable);
    if (c.acSel > 1 || !st->acTables[c.acSel].defined) return funcCodecFail(kCodecAcTable);
    c.dcTable = &st->dcTables[c.dcSel];
    c.acTable = &st->acTables[c.acSel];
    c.dcPred = 0;
  }
  return 1;
}

// The output's start of every frame, progressive frames' among them
// (funcJPEGStartProgressiveOutput).
int funcJPEGStartOutput(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  st->simd = funcCodecSimd();
  // Null unless the lane form runs with AVX2; JpegPairedBlocks then renders each block alone.
  st->idctPair = funcJPEGIdctPairKernel(st->useMmx, st->simd);
  for (int k = 0; k < ds->componentCount; ++k) {
    JPEGComponent& c = st->components[k];
    if (funcJPEGComponentScale(ds, k, st->maxH, st->maxV) < 0) return -1;
    c.inverseDct = funcJPEGIdctKernel(st->useMmx, st->simd);
    st->sampleBuffers[k] = static_cast<std::uint8_t*>(funcCodecAlloc(st->componentStripBytes + 32));
    if (st->sampleBuffers[k] == nullptr) return funcJPEGFailFreeing(ds, kCodecNoMemory);
  }
  if (funcJPEGChooseMethods(ds, ds->outputKind, ds->ditherMethod) < 0) return funcJPEGFailFreeing(ds, kCodecNoMemory);
  funcJPEGUseHalfChroma(ds);
  for (JPEGQuantTable& t : st->quantTables)
    if (t.defined) funcJPEGMultiplierTable(ds, &t);
  ds->rowBuffer = static_cast<std::uint8_t*>(funcCodecAlloc(3 * st->stripPixels + 32));
  if (ds->rowBuffer == nullptr) return funcJPEGFailFreeing(ds, kCodecNoMemory);
  if (st->initColorMap && st->initColorMap(ds->colorMap) < 0) {
    // Keeps the code the callee set; zero falls back to kCodecNoMemory.
    const int code = funcGetCodecError();
    return funcJPEGFailFreeing(ds, code ? code : kCodecNoMemory);
  }
  if (funcJPEGColorTables(ds) < 0) {
    const int code = funcGetCodecError();
    return funcJPEGFailFreeing(ds, code);
  }
  return 1;
}
