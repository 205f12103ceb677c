// Frames decoded through a coefficient store: progressive frames (DC and
// AC first and refinement scans, end-of-band runs) and sequential frames
// whose scans do not each hold every component. All scans go into the
// store (int16 coefficients, one unit of blocksPerMcu x 64 per MCU), which
// is then read back MCU row by MCU row through the pixel path.
#include <emmintrin.h>

#include <cstring>

#include "codecs/multiformat/codec_block_store.h"
#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_formats.h"
#include "codecs/multiformat/codec_io.h"
#include "codecs/multiformat/jpeg_dec.h"
#include "codecs/multiformat/jpeg_dec_loop.h"

namespace {

using ScanDecoder = int (*)(DecompStruct* ds, JPEGComponent* c, std::int16_t* block);

int StoppedCode(const JPEGBitReader& r) { return funcJPEGStoppedCode(r, kCodecUnexpectedEnd); }

int DecodeDCFirst(DecompStruct* ds, JPEGComponent* c, std::int16_t* block) {
  JPEGBitReader* r = &ds->jpeg->reader;
  const int s = funcJPEGHuffDecode(r, c->dcTable);
  if (s < 0) return -1;
  if (s > 15) return funcCodecFail(kCodecBadHuffmanCode);
  c->dcPred = static_cast<std::int16_t>(c->dcPred + funcJPEGExtend(funcJPEGGetBits(r, s), s));
  block[0] = static_cast<std::int16_t>(c->dcPred * (1 << ds->scanAl));
  return 0;
}

int DecodeDCRefine(DecompStruct* ds, JPEGComponent*, std::int16_t* block) {
  if (funcJPEGGetBits(&ds->jpeg->reader, 1))
    block[0] = static_cast<std::int16_t>(block[0] | (1 << ds->scanAl));
  return 0;
}

int DecodeACFirst(DecompStruct* ds, JPEGComponent* c, std::int16_t* block) {
  JpegDecoderState* st = ds->jpeg;
  JPEGBitReader* r = &st->reader;
  if (st->eobRun > 0) {
    --st->eobRun;
    return 0;
  }
  const int se = ds->scanSe, scale = 1 << ds->scanAl;
  for (int k = ds->scanSs; k <= se;) {
    const int rs = funcJPEGHuffDecode(r, c->acTable);
    if (rs < 0) return -1;
    const int run = rs >> 4, s = rs & 15;
    if (s) {
      k += run;
      if (k > se) return funcCodecFail(kCodecBadHuffmanCode);
      block[kJpegZigzag[k]] =
          static_cast<std::int16_t>(funcJPEGExtend(funcJPEGGetBits(r, s), s) * scale);
      ++k;
    } else if (run == 15) {
      k += 16;
    } else {
      st->eobRun = (1u << run) - 1;
      if (run) st->eobRun += static_cast<std::uint32_t>(funcJPEGGetBits(r, run));
      break;
    }
  }
  return 0;
}

// A correction bit for a coefficient already nonzero.
inline void Refine(JPEGBitReader* r, std::int16_t* coef, int p1) {
  if (funcJPEGGetBits(r, 1) && (*coef & p1) == 0)
    *coef = static_cast<std::int16_t>(*coef >= 0 ? *coef + p1 : *coef - p1);
}

int DecodeACRefine(DecompStruct* ds, JPEGComponent* c, std::int16_t* block) {
  JpegDecoderState* st = ds->jpeg;
  JPEGBitReader* r = &st->reader;
  const int se = ds->scanSe, p1 = 1 << ds->scanAl;
  int k = ds->scanSs;
  if (st->eobRun == 0) {
    for (; k <= se; ++k) {
      const int rs = funcJPEGHuffDecode(r, c->acTable);
      if (rs < 0) return -1;
      int run = rs >> 4;
      const int s = rs & 15;
      int value = 0;
      if (s) {
        if (s != 1) return funcCodecFail(kCodecBadHuffmanCode);
        value = funcJPEGGetBits(r, 1) ? p1 : -p1;
      } else if (run != 15) {
        st->eobRun = 1u << run;
        if (run) st->eobRun += static_cast<std::uint32_t>(funcJPEGGetBits(r, run));
        break;
      }
      for (; k <= se; ++k) {
        std::int16_t* coef = &block[kJpegZigzag[k]];
        if (*coef != 0) {
          Refine(r, coef, p1);
        } else {
          if (run == 0) break;
          --run;
        }
      }
      // A run past the band's end (corrupt data) lands on the block's last
      // coefficient: the shared order table repeats it past 63.
      if (value) block[kJpegZigzag[k]] = static_cast<std::int16_t>(value);
    }
  }
  if (st->eobRun > 0) {
    for (; k <= se; ++k) {
      std::int16_t* coef = &block[kJpegZigzag[k]];
      if (*coef != 0) Refine(r, coef, p1);
    }
    --st->eobRun;
  }
  return 0;
}

int DecodeSequentialBlock(DecompStruct* ds, JPEGComponent* c, std::int16_t* block) {
  return funcJPEGDecodeBlock(ds, c, block);
}

std::int16_t* Unit(DecompStruct* ds, std::uint32_t mcu) {
  JpegDecoderState* st = ds->jpeg;
  if (st->cachedUnit && st->cachedMcu == mcu) return st->cachedUnit;
  void* p = st->getBlocks(st->mcuCount, st->unitSize, st->storage, mcu);
  if (p == nullptr) {
    funcCodecFail(kCodecBlockGet);
    return nullptr;
  }
  st->cachedMcu = mcu;
  st->cachedUnit = static_cast<std::int16_t*>(p);
  return st->cachedUnit;
}

// Checks the scan parameters and binds its tables; answers its decoder.
ScanDecoder StartScan(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  const int ss = ds->scanSs, se = ds->scanSe, ah = ds->scanAh, al = ds->scanAl;
  ScanDecoder decoder;
  if (!ds->progressive) {
    if (funcJPEGStartPass(ds) < 0) return nullptr;
    decoder = DecodeSequentialBlock;
  } else {
    if ((ss > 0 && (se < ss || se > 63 || ds->scanComponents > 1)) || (ss == 0 && se != 0) ||
        (ah != 0 && ah != al + 1) || al > 13) {
      funcCodecFail(kCodecBadScan);
      return nullptr;
    }
    for (int k = 0; k < ds->componentCount; ++k) {
      JPEGComponent& c = st->components[k];
      if (!c.inScan) continue;
      if (ss == 0) {
        const std::uint16_t bit = static_cast<std::uint16_t>(1u << al);
        if (ah == 0) {
          if (c.dcBits != 0) { funcCodecFail(kCodecBadScan); return nullptr; }
          c.dcBits = static_cast<std::uint16_t>(0xFFFFu << al);
        } else {
          if (c.dcBits & bit) { funcCodecFail(kCodecBadScan); return nullptr; }
          c.dcBits = static_cast<std::uint16_t>(c.dcBits | bit);
        }
      }
      c.dcPred = 0;
      if (ss > 0) {
        if (c.acSel > 1 || !st->acTables[c.acSel].defined) { funcCodecFail(kCodecAcTable); return nullptr; }
        c.acTable = &st->acTables[c.acSel];
      } else if (ah == 0) {
        if (c.dcSel > 1 || !st->dcTables[c.dcSel].defined) { funcCodecFail(kCodecDcTable); return nullptr; }
        c.dcTable = &st->dcTables[c.dcSel];
      }
    }
    decoder = ss == 0 ? (ah == 0 ? DecodeDCFirst : DecodeDCRefine)
                      : (ah == 0 ? DecodeACFirst : DecodeACRefine);
  }
  st->eobRun = 0;
  st->nextRestart = 0;
  return decoder;
}

// One decoded block: the one-bits after the data may not be used.
int Decoded(DecompStruct* ds, int result) {
  const JPEGBitReader& r = ds->jpeg->reader;
  if (result < 0) {
    const int code = funcGetCodecError();
    return funcCodecFail(r.bitCount < r.fakeBits ? StoppedCode(r) : code);
  }
  if (r.bitCount < r.fakeBits) return funcCodecFail(StoppedCode(r));
  return 0;
}

// Restart bookkeeping after one call of the scan decoder; none after the
// scan's last, which no restart marker follows.
int AfterCall(DecompStruct* ds, bool last) {
  JpegDecoderState* st = ds->jpeg;
  if (ds->restartInterval && !last && ++st->restartCount == ds->restartInterval) {
    st->restartCount = 0;
    if (funcJPEGRestart(ds) < 0) return -1;
  }
  return 0;
}

int DecodeScan(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  ScanDecoder decode = StartScan(ds);
  if (decode == nullptr) return -1;
  funcJPEGInitReader(ds);
  st->restartCount = 0;
#ifdef QUOR_CODEC_TEST_HOOKS
  const bool hook = gJpegBlockHook && !ds->progressive;
#endif
  int result = 0;
  if (ds->scanComponents == 1) {
    int k = 0;
    while (k < ds->componentCount && !st->components[k].inScan) ++k;
    if (k == ds->componentCount) return funcCodecFail(kCodecScanComponent);
    JPEGComponent& c = st->components[k];
    for (std::uint32_t br = 0; br < c.blocksHigh && result == 0; ++br)
      for (std::uint32_t bc = 0; bc < c.blocksWide; ++bc) {
        funcJPEGRefillWindow(ds);
        const std::uint32_t mcu = br / c.vSamp * st->mcusPerRow + bc / c.hSamp;
        std::int16_t* unit = Unit(ds, mcu);
        if (unit == nullptr) { result = -1; break; }
        std::int16_t* block =
            unit + 64 * (c.unitOffset + br % c.vSamp * c.hSamp + bc % c.hSamp);
        if ((result = Decoded(ds, decode(ds, &c, block))) < 0) break;
#ifdef QUOR_CODEC_TEST_HOOKS
        if (hook) gJpegBlockHook(k, br, bc, block);
#endif
        if ((result = AfterCall(ds, br + 1 == c.blocksHigh && bc + 1 == c.blocksWide)) < 0) break;
      }
  } else {
    for (std::uint32_t mcu = 0; mcu < st->mcuCount && result == 0; ++mcu) {
      std::int16_t* unit = Unit(ds, mcu);
      if (unit == nullptr) { result = -1; break; }
      for (int k = 0; k < ds->componentCount && result == 0; ++k) {
        JPEGComponent& c = st->components[k];
        if (!c.inScan) continue;
        for (int b = 0; b < c.compBlocks; ++b) {
          funcJPEGRefillWindow(ds);
          std::int16_t* block = unit + 64 * (c.unitOffset + static_cast<std::uint32_t>(b));
          if ((result = Decoded(ds, decode(ds, &c, block))) < 0) break;
#ifdef QUOR_CODEC_TEST_HOOKS
          if (hook)
            gJpegBlockHook(k, mcu / st->mcusPerRow * c.vSamp + static_cast<std::uint32_t>(b / c.hSamp),
                           mcu % st->mcusPerRow * c.hSamp + static_cast<std::uint32_t>(b % c.hSamp),
                           block);
#endif
        }
      }
      if (result == 0) result = AfterCall(ds, mcu + 1 == st->mcuCount);
    }
  }
  ds->windowPos = static_cast<std::uint32_t>(st->reader.next - ds->inputWindow);
  ds->windowFill = static_cast<std::uint32_t>(st->reader.end - ds->inputWindow);
  for (int k = 0; k < ds->componentCount; ++k) st->components[k].inScan = 0;
  ++st->scansRead;
  return result;
}

// A stored MCU for the output: its unit as it stands; a block may hold
// coefficients past its DC when any of its 63 AC entries is nonzero.
const std::int16_t* StoredMcu(DecompStruct* ds, std::uint32_t mcu, bool visible, std::uint64_t* acMask) {
  static const std::int16_t kUnseen[64] = {};
  if (!visible) return kUnseen;
  const std::int16_t* unit = Unit(ds, mcu);
  if (unit == nullptr) return nullptr;
  std::uint64_t mask = 0;
  const __m128i noDc = _mm_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1);
  for (int b = 0; b < ds->jpeg->blocksPerMcu; ++b) {
    const __m128i* p = reinterpret_cast<const __m128i*>(unit + 64 * b);
    __m128i any = _mm_and_si128(_mm_loadu_si128(p), noDc);
    for (int i = 1; i < 8; ++i) any = _mm_or_si128(any, _mm_loadu_si128(p + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) != 0xFFFF)
      mask |= std::uint64_t{1} << b;
  }
  *acMask = mask;
  return unit;
}

int DecodeAll(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  if (DecodeScan(ds) < 0) return -1;
  for (;;) {
    ds->markersSeen = 0;
    while (!(ds->markersSeen & (kJpegMarkerSOS | kJpegMarkerEOI)))
      if (funcJPEGReadMarker(ds, 0) < 0) return -1;
    if (ds->markersSeen & kJpegMarkerEOI) break;
    if (DecodeScan(ds) < 0) return -1;
  }
  if (funcJPEGStartOutput(ds) < 0) return -1;
  st = ds->jpeg;
  ds->rowCounter = static_cast<std::uint16_t>(st->scaledFirstRow);
  st->cachedUnit = nullptr;
  return funcJPEGOutputLoopT(ds, [ds](std::uint32_t mcu, bool visible, std::uint64_t* acMask) {
    return StoredMcu(ds, mcu, visible, acMask);
  });
}

}  // namespace

int funcJPEGDecodeStored(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  int maxH, maxV;
  if (funcJPEGSampling(ds, &maxH, &maxV) < 0 || funcJPEGGeometry(ds, maxH, maxV) < 0) return -1;
  funcJPEGInitReader(ds);
  st->unitSize = static_cast<std::uint32_t>(st->blocksPerMcu) * kJpegStoredBlockBytes;
  CodecAllocateBlocks allocate = ds->allocateBlocks;
  st->getBlocks = ds->getBlocks;
  st->releaseBlocks = ds->releaseBlocks;
  if (!allocate || !st->getBlocks || !st->releaseBlocks) {
    if (ds->progressive) return funcCodecFail(kCodecBlockAllocate);
    // A sequential frame's scans go to a store of the codec's own.
    allocate = funcHeapAllocateBlocks;
    st->getBlocks = funcHeapGetBlocks;
    st->releaseBlocks = funcHeapReleaseBlocks;
  }
  st->storage = allocate(st->mcuCount, st->unitSize);
  if (st->storage == 0) return funcCodecFail(kCodecBlockAllocate);
  ds->blockStorage = st->storage;
  const CodecReleaseBlocks release = st->releaseBlocks;
  const std::uint32_t count = st->mcuCount, unitSize = st->unitSize;
  const std::uintptr_t storage = st->storage;
  int result = DecodeAll(ds);
  const int code = funcGetCodecError();
  // The decoder may have been torn down by a failing step; the store is
  // released either way.
  if (release(count, unitSize, storage) == 0 && result == 0) return funcCodecFail(kCodecNoMemory);
  ds->blockStorage = 0;
  if (result < 0) funcSetCodecError(code);
  return result;
}

int funcJPEGDecodeProgressive(DecompStruct* ds) { return funcJPEGDecodeSequential(ds); }
