// JPEG writer driver: start (frame, buffers, tables, header), the line
// functions that gather MCU rows and process them, and the end (last
// partial MCU row, progressive scans, trailer).
#include <algorithm>
#include <cstring>

#include "codecs/multiformat/codec_cpu.h"
#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_formats.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/jpeg_enc.h"

namespace {

// Frees every record of the image; the context can start afresh.
void FreeAll(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  if (st == nullptr) return;
  if (st->convertEnd) st->convertEnd(cs);
  funcFreeHuffmanCounts(cs);
  for (auto& k : st->comp) funcCodecFree(k.samples);
  funcCodecFree(cs->outBuffer);
  cs->outBuffer = nullptr;
  funcCodecFree(st);
  cs->jpeg = nullptr;
  if (funcCurrentComp() == cs) funcSetCurrentComp(nullptr);
}

int Fail(CompStruct* cs, int code) {
  if (code != 0) funcSetCodecError(code);
  FreeAll(cs);
  return -1;
}

// Frame geometry from the components' sampling factors, the MCU layout
// (funcJpegMcuLayout) with it.
int funcJpegGeometry(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  cs->maxHSamp = cs->maxVSamp = 1;
  cs->blocksPerMcu = 0;
  for (int c = 0; c < cs->componentCount; ++c) {
    JpegComponent& k = st->comp[c];
    k.blocksInMcu = static_cast<std::uint8_t>(k.h * k.v);
    k.unitOffset = cs->blocksPerMcu;
    cs->blocksPerMcu = static_cast<std::uint16_t>(cs->blocksPerMcu + k.blocksInMcu);
    if (k.h > cs->maxHSamp) cs->maxHSamp = k.h;
    if (k.v > cs->maxVSamp) cs->maxVSamp = k.v;
    if (k.quantTable > 3 || !st->quant[k.quantTable].installed) return kJpegQuantTableUndefined;
  }
  for (int c = 0; c < cs->componentCount; ++c) {
    JpegComponent& k = st->comp[c];
    k.hRepeat = static_cast<std::uint8_t>(cs->maxHSamp / k.h);
    k.vRepeat = static_cast<std::uint8_t>(cs->maxVSamp / k.v);
  }
  cs->mcuWidth = static_cast<std::uint16_t>(8 * cs->maxHSamp);
  cs->mcuHeight = static_cast<std::uint16_t>(8 * cs->maxVSamp);
  cs->mcusPerRow = static_cast<std::uint16_t>((cs->width + cs->mcuWidth - 1) / cs->mcuWidth);
  cs->mcuRows = static_cast<std::uint16_t>((cs->height + cs->mcuHeight - 1) / cs->mcuHeight);
  cs->bufferRowBytes = static_cast<std::uint32_t>(cs->mcusPerRow) * cs->mcuWidth;
  cs->bufferRows = static_cast<std::uint32_t>(cs->mcuRows) * cs->mcuHeight;
  cs->bufferBytes = static_cast<std::int64_t>(cs->bufferRowBytes) * cs->mcuHeight;
  cs->mcuCount = static_cast<std::uint32_t>(cs->mcusPerRow) * cs->mcuRows;
  return 0;
}

std::uint32_t UnitBytes(const CompStruct* cs) { return kJpegStoredBlockBytes * cs->blocksPerMcu; }

// The MCU's blocks in their order (component by component, block row by
// block row within each), with where each one's area lies from the MCU's
// first column; full-resolution blocks go to the transform straight from
// the samples where the AVX2 pair kernel is there.
void PlanMcu(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  const std::size_t stride = cs->bufferRowBytes;
  const bool direct = st->simd >= kCodecSimdAvx2;
  int n = 0;
  for (int c = 0; c < cs->componentCount; ++c) {
    JpegComponent& k = st->comp[c];
    for (int r = 0; r < k.v; ++r)
      for (int b = 0; b < k.h; ++b, ++n)
        st->mcuBlocks[n] = {&k, 8u * r * k.vRepeat * stride + 8u * b * k.hRepeat, direct && k.extract == funcExtractFull};
  }
}

int Start(CompStruct* cs, bool progressive) {
  if (cs->handle == 0) return funcCodecFail(kCodecBadHandle);
  if (cs->width == 0 || cs->height == 0) return funcCodecFail(kCodecBadDimensions);
  if (progressive && (cs->allocateBlocks == nullptr || cs->getBlocks == nullptr ||
                      cs->releaseBlocks == nullptr))
    return funcCodecFail(kCodecBlockAllocate);
  if (cs->jpeg != nullptr) FreeAll(cs);   // a previous image was never ended
  cs->progressive = progressive ? 1 : 0;
  cs->blockStorage = 0;
  cs->jpeg = static_cast<JpegEncoderState*>(funcCodecAlloc(sizeof(JpegEncoderState)));
  if (cs->jpeg == nullptr) return funcCodecFail(kCodecNoMemory);
  JpegEncoderState* st = cs->jpeg;
  cs->outBuffer = static_cast<std::uint8_t*>(funcCodecAlloc(kJpegOutBufferBytes));
  if (cs->outBuffer == nullptr) return Fail(cs, kCodecNoMemory);
  cs->bufferSize = kJpegFlushBytes;
  st->cursor.buffer = cs->outBuffer;

  // The restart-header form is kept for gray sequential images; colour
  // and progressive images take the ordinary header.
  st->restartForm = cs->restartHeader != 0 && cs->colorSpace == 1 && !progressive;
  int r;
  if (st->restartForm) {
    cs->scanSs = 0;
    cs->scanSe = 63;
    cs->scanAh = cs->scanAl = 0;
    r = funcSetJpegDefaults(cs);
  } else {
    r = progressive ? funcJpegStartProgressive(cs) : funcJpegSequentialHeader(cs);
  }
  if (r != 0) return Fail(cs, 0);
  cs->lineFunc = progressive ? funcProgressiveLine : funcSequentialLine;

  if (int code = funcJpegGeometry(cs)) return Fail(cs, code);
  for (int c = 0; c < cs->componentCount; ++c) {
    st->comp[c].samples = static_cast<std::uint8_t*>(funcCodecAlloc(static_cast<std::size_t>(cs->bufferBytes) + 32));
    if (st->comp[c].samples == nullptr) return Fail(cs, kCodecNoMemory);
  }
  cs->useMmx = funcMmxForWriting(cs->useMmx);
  st->simd = funcCodecSimd();
  if (funcChooseColorConverter(cs) != 0 || st->convertStart(cs) != 0) return Fail(cs, 0);
  funcChooseExtractors(cs);
  PlanMcu(cs);
  for (int c = 0; c < cs->componentCount; ++c) {
    st->comp[c].transform = cs->useMmx ? funcForwardDCTMmx : funcForwardDCT;
    st->comp[c].transformQuantise = cs->useMmx ? funcTransformQuantiseMmx : funcTransformQuantise;
    if (funcBuildDivisors(cs, &st->comp[c]) != 0) return Fail(cs, 0);
  }
  if (funcHuffmanStart(cs) != 0) return Fail(cs, 0);
  cs->bufferedRows = 0;
  cs->rowsTaken = 0;
  cs->mcusSinceRestart = 0;
  funcSetCurrentComp(cs);
  if (st->restartForm && funcJpegRestartHeader(cs) != 0) return Fail(cs, 0);

  if (progressive) {
    st->script = cs->componentCount == 1 ? kGrayScanScript : kColorScanScript;
    cs->scanScript = st->script;
    cs->blockStorage = cs->allocateBlocks(cs->mcuCount, UnitBytes(cs));
    if (cs->blockStorage == 0) return Fail(cs, kCodecBlockAllocate);
  }
  return 0;
}

// Pads a component's buffer below `rows` buffered rows as the component's
// own sampling sees it: the last row fills its group of vRepeat rows, and
// that group repeats down to the MCU height.
void PadBottom(CompStruct* cs, JpegComponent& k, int rows) {
  const std::size_t stride = cs->bufferRowBytes;
  const int f = k.vRepeat;
  int filled = rows;
  for (; filled < cs->mcuHeight && filled % f != 0; ++filled)
    std::memcpy(k.samples + filled * stride, k.samples + (rows - 1) * stride, stride);
  for (int r = filled; r < cs->mcuHeight; ++r)
    std::memcpy(k.samples + r * stride, k.samples + (r - f) * stride, stride);
}

void EmitRestartIfDue(CompStruct* cs, std::uint32_t mcuIndex) {
  if (cs->restartInterval == 0) return;
  ++cs->mcusSinceRestart;
  // No marker after the image's last MCU: EOI follows it.
  if (cs->mcusSinceRestart == cs->restartInterval && mcuIndex + 1 < cs->mcuCount) funcWriteRestart(cs);
}

// The blocks of MCUs j0 to end - 1 of the buffered row into the batch,
// extracted, transformed and quantised (two blocks of one table at once
// where AVX2 is there): the blocks in the batch.
int TransformBatch(CompStruct* cs, std::uint32_t j0, std::uint32_t end) {
  JpegEncoderState* st = cs->jpeg;
  const std::size_t stride = cs->bufferRowBytes;
  const bool pairs = st->simd >= kCodecSimdAvx2;
  int count = 0;
  for (std::uint32_t j = j0; j < end; ++j) {
    const std::size_t mcuColumn = 8u * j * cs->maxHSamp;
    for (int b = 0; b < cs->blocksPerMcu; ++b, ++count) {
      const JpegMcuBlock& m = st->mcuBlocks[b];
      const std::uint8_t* area = m.comp->samples + m.offset + mcuColumn;
      st->batchComponent[count] = m.comp;
      st->batchSamples[count] = m.direct ? area : nullptr;
      if (!m.direct) m.comp->extract(area, st->batch[count], stride, m.comp->hRepeat, m.comp->vRepeat);
    }
  }
  for (int i = 0; i < count;) {
    JpegComponent& k = *st->batchComponent[i];
    const bool pair = pairs && i + 1 < count && st->batchComponent[i + 1]->divisors == k.divisors;
    if (pair && st->batchSamples[i] && st->batchSamples[i + 1]) {
      funcExtractTransformQuantisePairAvx2(st->batchSamples[i], st->batchSamples[i + 1], stride, st->batch[i],
                                           st->batch[i + 1], k.divisors, cs->useMmx != 0);
      i += 2;
      continue;
    }
    // A direct block without its direct partner is extracted first.
    for (int n = i; n < i + (pair ? 2 : 1); ++n)
      if (st->batchSamples[n]) funcExtractFull(st->batchSamples[n], st->batch[n], stride, 1, 1);
    if (pair) {
      funcTransformQuantisePairAvx2(st->batch[i], st->batch[i + 1], k.divisors, cs->useMmx != 0);
      i += 2;
    } else {
      k.transformQuantise(st->batch[i], k.divisors);
      ++i;
    }
  }
  return count;
}

// TransformBatch for an MCU of one block taken straight from the samples
// (a gray image where AVX2 is there): the blocks lie 8 columns apart and
// go two at a time through one pass, the batch's last odd one alone.
int TransformDirectBatch(CompStruct* cs, std::uint32_t j0, std::uint32_t end) {
  JpegEncoderState* st = cs->jpeg;
  JpegComponent& k = *st->mcuBlocks[0].comp;
  const std::size_t stride = cs->bufferRowBytes;
  const int count = static_cast<int>(end - j0);
  const std::uint8_t* area = k.samples + st->mcuBlocks[0].offset + 8u * j0;
  int i = 0;
  for (; i + 1 < count; i += 2, area += 16)
    funcExtractTransformQuantisePairAvx2(area, area + 8, stride, st->batch[i], st->batch[i + 1], k.divisors,
                                         cs->useMmx != 0);
  if (i < count) {
    funcExtractFull(area, st->batch[i], stride, 1, 1);
    k.transformQuantise(st->batch[i], k.divisors);
  }
  for (i = 0; i < count; ++i) st->batchComponent[i] = &k;
  return count;
}

// Extracts, transforms and quantises every block of the buffered MCU row;
// codes it (sequential) or stores it (progressive).
int ProcessMcuRow(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  for (int c = 0; c < cs->componentCount; ++c)
    funcPadRows(st->comp[c].samples, cs->mcuHeight, cs->width, static_cast<int>(cs->bufferRowBytes));
  const std::uint32_t mcuRow = st->mcuRowsDone;
  const bool oneDirect = cs->blocksPerMcu == 1 && st->mcuBlocks[0].direct;
  // The blocks of a few MCUs at a time are transformed, then coded or
  // stored in their order.
  const std::uint32_t batch = std::max<std::uint32_t>(1, kJpegBatchBlocks / cs->blocksPerMcu);
  for (std::uint32_t j0 = 0; j0 < cs->mcusPerRow; j0 += batch) {
    const std::uint32_t end = std::min<std::uint32_t>(cs->mcusPerRow, j0 + batch);
    const int count = oneDirect ? TransformDirectBatch(cs, j0, end) : TransformBatch(cs, j0, end);
    if (!cs->progressive && cs->restartInterval == 0) {
      // The whole batch in one go.
      if (funcEncodeBlocks(cs, st->batchComponent, st->batch[0], count) != 0) return -1;
      continue;
    }
    int i = 0;
    for (std::uint32_t j = j0; j < end; ++j) {
      const std::uint32_t mcuIndex = mcuRow * cs->mcusPerRow + j;
      if (!cs->progressive) {   // MCU by MCU, a restart marker where one is due
        if (funcEncodeBlocks(cs, st->batchComponent + i, st->batch[i], cs->blocksPerMcu) != 0) return -1;
        i += cs->blocksPerMcu;
        EmitRestartIfDue(cs, mcuIndex);
        continue;
      }
      auto* unit = static_cast<JpegStoredCoef*>(cs->getBlocks(cs->mcuCount, UnitBytes(cs), cs->blockStorage, mcuIndex));
      if (unit == nullptr) return funcCodecFail(kCodecBlockGet);
      for (int c = 0; c < cs->componentCount; ++c) {
        JpegComponent& k = st->comp[c];
        for (int r = 0; r < k.v; ++r)
          for (int b = 0; b < k.h; ++b, ++i)
            std::memcpy(unit + 64 * (k.unitOffset + r * k.h + b), st->batch[i], kJpegStoredBlockBytes);
      }
    }
  }
  ++st->mcuRowsDone;
  cs->rowsTaken = static_cast<std::uint16_t>(st->rowsReceived);
  return 0;
}

int TakeRows(int firstColumn, int firstRow, int endColumn, int endRow, const unsigned char* rows) {
  CompStruct* cs = funcCurrentComp();
  if (cs == nullptr || cs->jpeg == nullptr) return kCodecNullContext;
  JpegEncoderState* st = cs->jpeg;
  if (endRow <= firstRow) return 0;
  if (st->failedCode != 0) return st->failedCode;   // the image is lost already
  if (rows == nullptr) return kCodecNullContext;
  // A band must cover the row and stay inside the image.
  if (firstColumn != 0 || endColumn != cs->width ||
      st->rowsReceived + static_cast<std::uint32_t>(endRow - firstRow) > cs->height)
    return kCodecBadDimensions;
  const int pixels = endColumn - firstColumn;
  const int gap = static_cast<int>(cs->bufferRowBytes) - pixels;
  const std::size_t inStride = static_cast<std::size_t>(pixels) * cs->inputPixelBytes;
  int left = endRow - firstRow;
  while (left > 0) {
    const int room = cs->mcuHeight - cs->bufferedRows;
    const int n = left < room ? left : room;
    const std::size_t at = static_cast<std::size_t>(cs->bufferedRows) * cs->bufferRowBytes + firstColumn;
    st->convertRows(cs, rows, st->comp[0].samples + at, cs->componentCount > 1 ? st->comp[1].samples + at : nullptr,
                    cs->componentCount > 2 ? st->comp[2].samples + at : nullptr, n, pixels, firstColumn, gap);
    rows += inStride * n;
    left -= n;
    st->rowsReceived += static_cast<std::uint32_t>(n);
    cs->bufferedRows = static_cast<std::uint16_t>(cs->bufferedRows + n);
    if (cs->bufferedRows == cs->mcuHeight) {
      if (ProcessMcuRow(cs) != 0) return st->failedCode = funcGetCodecError();
      cs->bufferedRows = 0;
    }
  }
  return 0;
}

void NoOpEndHook(CompStruct*) {}

// The scans of the progressive script, from the stored coefficients.
int VisitScan(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  const std::uint32_t unitBytes = UnitBytes(cs);
  if (cs->scanComponents > 1) {
    for (std::uint32_t m = 0; m < cs->mcuCount; ++m) {
      const auto* unit = static_cast<const JpegStoredCoef*>(cs->getBlocks(cs->mcuCount, unitBytes, cs->blockStorage, m));
      if (unit == nullptr) return funcCodecFail(kCodecBlockGet);
      for (int c = 0; c < cs->componentCount; ++c) {
        JpegComponent& k = st->comp[c];
        if (!k.inScan) continue;
        for (int b = 0; b < k.blocksInMcu; ++b)
          if (funcEncodeProgressiveBlock(cs, &k, unit + 64 * (k.unitOffset + b)) != 0) return -1;
      }
      if (funcJpegFlush(cs) != 0) return -1;
    }
    return 0;
  }
  JpegComponent* k = nullptr;
  for (int c = 0; c < cs->componentCount && !k; ++c)
    if (st->comp[c].inScan) k = &st->comp[c];
  const std::uint32_t blockCols = (cs->width + 8u * k->hRepeat - 1) / (8u * k->hRepeat);
  const std::uint32_t blockRows = (cs->height + 8u * k->vRepeat - 1) / (8u * k->vRepeat);
  std::uint32_t lastIndex = UINT32_MAX;
  const JpegStoredCoef* unit = nullptr;
  for (std::uint32_t by = 0; by < blockRows; ++by)
    for (std::uint32_t bx = 0; bx < blockCols; ++bx) {
      const std::uint32_t m = (by / k->v) * cs->mcusPerRow + bx / k->h;
      if (m != lastIndex) {
        unit = static_cast<const JpegStoredCoef*>(cs->getBlocks(cs->mcuCount, unitBytes, cs->blockStorage, m));
        if (unit == nullptr) return funcCodecFail(kCodecBlockGet);
        lastIndex = m;
      }
      const std::uint32_t b = k->unitOffset + (by % k->v) * k->h + bx % k->h;
      if (funcEncodeProgressiveBlock(cs, k, unit + 64 * b) != 0) return -1;
      if (funcJpegFlush(cs) != 0) return -1;
    }
  return 0;
}

}  // namespace

int funcStartJpeg(CompStruct* cs) { return Start(cs, false); }
int funcStartProgressive(CompStruct* cs) { return Start(cs, true); }

int funcStartJpegGray(CompStruct* cs) {
  cs->colorSpace = 1;
  return funcStartJpeg(cs);
}

int funcStartProgressiveGray(CompStruct* cs) {
  cs->colorSpace = 1;
  return funcStartProgressive(cs);
}

int funcSequentialLine(int firstColumn, int firstRow, int endColumn, int endRow, const unsigned char* rows) {
  return TakeRows(firstColumn, firstRow, endColumn, endRow, rows);
}

int funcProgressiveLine(int firstColumn, int firstRow, int endColumn, int endRow, const unsigned char* rows) {
  return TakeRows(firstColumn, firstRow, endColumn, endRow, rows);
}

int funcJpegWriteScans(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  for (const JpegScanRecord* rec = st->script;
       rec->component[0] || rec->component[1] || rec->component[2]; ++rec) {
    cs->scanSs = rec->ss;
    cs->scanSe = rec->se;
    cs->scanAh = rec->ah;
    cs->scanAl = rec->al;
    cs->scanScript = rec;
    for (int n = 0; n < 2; ++n) {
      st->dc[n].written = st->dc[n].used = st->dc[n].built = 0;
      st->ac[n].written = st->ac[n].used = st->ac[n].built = 0;
    }
    cs->scanComponents = 0;
    for (int c = 0; c < cs->componentCount; ++c) {
      st->comp[c].inScan = rec->component[c];
      if (rec->component[c]) ++cs->scanComponents;
    }
    const bool dcRefine = rec->ss == 0 && rec->ah > 0;
    if (!dcRefine) {
      if (funcHuffmanStartPass(cs, true) < 0 || VisitScan(cs) != 0 || funcFinishPass(cs) != 0) return -1;
    }
    // The scan's tables and header (funcWriteScanTables).
    for (int n = 0; n < 2; ++n) {
      if (st->dc[n].built && funcWriteDHT(cs, n, 0) != 0) return -1;
      if (st->ac[n].built && funcWriteDHT(cs, n, 1) != 0) return -1;
      if (funcJpegFlush(cs) != 0) return -1;
    }
    if (funcWriteSOS(cs) != 0 || funcJpegFlush(cs) != 0) return -1;
    if (funcHuffmanStartPass(cs, false) < 0 || VisitScan(cs) != 0 || funcFinishPass(cs) != 0) return -1;
    if (funcJpegFlush(cs) != 0) return -1;
  }
  funcWriteEOI(cs);
  return funcJpegFlushAll(cs);
}

int funcEndJpeg(CompStruct* cs) {
  JpegEncoderState* st = cs->jpeg;
  if (st == nullptr) return funcCodecFail(kCodecNullContext);
  int result = 0;
  if (st->failedCode == 0 && cs->bufferedRows > 0) {
    for (int c = 0; c < cs->componentCount; ++c) PadBottom(cs, st->comp[c], cs->bufferedRows);
    cs->bufferedRows = cs->mcuHeight;
    if (ProcessMcuRow(cs) != 0) result = -1;
    cs->bufferedRows = 0;
  }
  // Rows the caller never handed over leave the image short: an error,
  // not a file that silently ends early.
  if (st->failedCode != 0) result = funcCodecFail(st->failedCode);
  else if (st->rowsReceived < cs->height) result = funcCodecFail(kCodecBadDimensions);
  if (result == 0) {
    if (cs->progressive) {
      result = funcJpegWriteScans(cs);
    } else {
      funcPadByte(&st->cursor);
      funcWriteEOI(cs);
      result = funcJpegFlushAll(cs);
    }
  }
  NoOpEndHook(cs);
  FreeAll(cs);
  return (result != 0 || funcGetCodecError() != kCodecOk) ? -1 : 0;
}

int funcEndProgressive(CompStruct* cs) {
  if (cs->jpeg == nullptr) return funcCodecFail(kCodecNullContext);
  const std::uint32_t count = cs->mcuCount;
  const std::uint32_t unitBytes = UnitBytes(cs);
  int result = funcEndJpeg(cs);
  if (cs->blockStorage != 0) {
    if (cs->releaseBlocks(count, unitBytes, cs->blockStorage) == 0) {
      funcSetCodecError(kCodecNoMemory);
      result = -1;
    }
    cs->blockStorage = 0;
  }
  return result;
}
