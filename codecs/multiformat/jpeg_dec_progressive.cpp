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
#include "codecs/multiformat/jpeg_dec_huffman.h"
#include "codecs/multiformat/jpeg_dec_loop.h"

namespace {

int StoppedCode(const JPEGBitReader& r) { return funcJPEGStoppedCode(r, kCodecUnexpectedEnd); }

// Zigzag position of each natural position, and per row of 8 natural
// positions and byte of their nonzero flags, the same flags at their
// zigzag positions.
struct ZigzagMasks {
  std::uint8_t of[64];
  std::uint64_t row[8][256];
  ZigzagMasks() : of{}, row{} {
    for (int k = 0; k < 64; ++k) of[kJpegZigzag[k]] = static_cast<std::uint8_t>(k);
    for (int r = 0; r < 8; ++r)
      for (int v = 0; v < 256; ++v)
        for (int i = 0; i < 8; ++i)
          if (v & (1 << i)) row[r][v] |= std::uint64_t{1} << of[8 * r + i];
  }
};
const ZigzagMasks kZigzagMasks;

// Bit k set when the coefficient at zigzag position k is nonzero.
inline std::uint64_t NonzeroZigzag(const std::int16_t* block) {
  std::uint64_t mask = 0;
  const __m128i zero = _mm_setzero_si128();
  for (int r = 0; r < 8; r += 2) {
    const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r)), zero);
    const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r + 8)), zero);
    const unsigned bits = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b))) & 0xFFFF;
    mask |= kZigzagMasks.row[r][bits & 0xFF] | kZigzagMasks.row[r + 1][bits >> 8];
  }
  return mask;
}

// Bits k to se (k <= 64, se <= 63).
inline std::uint64_t Band(int k, int se) {
  if (k > se) return 0;
  const std::uint64_t upTo = se == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << se) - 1;
  return upTo & ~((std::uint64_t{1} << k) - 1);
}

// The scan decoders on the reader's bits in locals, one block each
// (ISO/IEC 10918-1 G.2): 0, or -1 with the code set. DcFirst, DcRefine,
// AcFirst and AcRefine are funcJPEGDecodeDCFirst, funcJPEGDecodeDCRefine,
// funcJPEGDecodeACFirst and funcJPEGDecodeACRefine; Sequential takes a
// block of a sequential scan into the store (funcJPEGDecodeBlockBytes).
struct DcFirst {
  static int Block(JpegBits& b, DecompStruct* ds, JPEGComponent& c, std::int16_t* block) {
    int diff = 0;
    if (funcJPEGDcDifference(b, c, diff) != 0) return -1;
    c.dcPred = static_cast<std::int16_t>(c.dcPred + diff);
    block[0] = static_cast<std::int16_t>(c.dcPred * (1 << ds->scanAl));
    return 0;
  }
};

struct DcRefine {
  static int Block(JpegBits& b, DecompStruct* ds, JPEGComponent&, std::int16_t* block) {
    if (b.Get(1)) block[0] = static_cast<std::int16_t>(block[0] | (1 << ds->scanAl));
    return 0;
  }
};

struct AcFirst {
  static int Block(JpegBits& b, DecompStruct* ds, JPEGComponent& c, std::int16_t* block) {
    JpegDecoderState* st = ds->jpeg;
    if (st->eobRun > 0) {
      --st->eobRun;
      return 0;
    }
    const int se = ds->scanSe, scale = 1 << ds->scanAl;
    const std::uint32_t* fast = c.acTable->fast;
    for (int k = ds->scanSs; k <= se;) {
      if (b.count < 32) b.Fill();
      const std::uint32_t e = fast[b.Peek()];
      if (funcJPEGFastTotal(e)) {
        k += funcJPEGFastRun(e);
        if (k > se) {   // the code taken, its value bits not
          b.Drop(funcJPEGFastCodeLength(e));
          return funcCodecFail(kCodecBadHuffmanCode);
        }
        b.Drop(funcJPEGFastTotal(e));
        block[kJpegZigzag[k]] = static_cast<std::int16_t>(funcJPEGFastValue(e) * scale);
        ++k;
        continue;
      }
      const int rs = funcJPEGSymbolOf(b, c.acTable, e);
      if (rs < 0) return -1;
      const int run = rs >> 4, s = rs & 15;
      if (s) {
        k += run;
        if (k > se) return funcCodecFail(kCodecBadHuffmanCode);
        block[kJpegZigzag[k]] = static_cast<std::int16_t>(funcJPEGExtend(b.Get(s), s) * scale);
        ++k;
      } else if (run == 15) {
        k += 16;
      } else {
        st->eobRun = (1u << run) - 1;
        if (run) st->eobRun += static_cast<std::uint32_t>(b.Get(run));
        break;
      }
    }
    return 0;
  }
};

struct AcRefine {
  // A correction bit for each coefficient already nonzero among `m`, in
  // zigzag order.
  static void Refine(JpegBits& b, std::int16_t* block, std::uint64_t m, int p1) {
    for (; m; m &= m - 1) {
      std::int16_t* coef = &block[kJpegZigzag[__builtin_ctzll(m)]];
      if (b.Get(1) && (*coef & p1) == 0)
        *coef = static_cast<std::int16_t>(*coef >= 0 ? *coef + p1 : *coef - p1);
    }
  }

  static int Block(JpegBits& b, DecompStruct* ds, JPEGComponent& c, std::int16_t* block) {
    JpegDecoderState* st = ds->jpeg;
    const int se = ds->scanSe, p1 = 1 << ds->scanAl;
    int k = ds->scanSs;
    std::uint64_t nonzero = NonzeroZigzag(block);
    if (st->eobRun == 0) {
      for (; k <= se; ++k) {
        const int rs = funcJPEGHuffDecodeBits(b, c.acTable);
        if (rs < 0) return -1;
        int run = rs >> 4;
        const int s = rs & 15;
        int value = 0;
        if (s) {
          if (s != 1) return funcCodecFail(kCodecBadHuffmanCode);
          value = b.Get(1) ? p1 : -p1;
        } else if (run != 15) {
          st->eobRun = 1u << run;
          if (run) st->eobRun += static_cast<std::uint32_t>(b.Get(run));
          break;
        }
        // Up to the zero coefficient after `run` others (correcting the
        // nonzero ones passed), or, when the band holds no such zero, to
        // its end.
        std::uint64_t zeros = ~nonzero & Band(k, se);
        for (; run > 0 && zeros; --run) zeros &= zeros - 1;
        const int stop = zeros ? __builtin_ctzll(zeros) : se + 1;
        Refine(b, block, nonzero & Band(k, stop - 1), p1);
        k = stop;
        // A run past the band's end (corrupt data) lands on the block's
        // last coefficient: the shared order table repeats it past 63.
        if (value) {
          block[kJpegZigzag[k]] = static_cast<std::int16_t>(value);
          nonzero |= std::uint64_t{1} << (k < 64 ? k : 63);
        }
      }
    }
    if (st->eobRun > 0) {
      Refine(b, block, nonzero & Band(k, se), p1);
      --st->eobRun;
    }
    return 0;
  }
};

struct Sequential {
  static int Block(JpegBits& b, DecompStruct*, JPEGComponent& c, std::int16_t* block) {
    return funcJPEGDecodeBlockBits(b, c, block) < 0 ? -1 : 0;
  }
};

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

enum ScanKind { kScanFailed, kScanSequential, kScanDcFirst, kScanDcRefine, kScanAcFirst, kScanAcRefine };

// Checks the scan parameters and binds its tables; answers its kind.
ScanKind funcJPEGStartProgressivePass(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  const int ss = ds->scanSs, se = ds->scanSe, ah = ds->scanAh, al = ds->scanAl;
  ScanKind decoder;
  if (!ds->progressive) {
    if (funcJPEGStartPass(ds) < 0) return kScanFailed;
    decoder = kScanSequential;
  } else {
    if ((ss > 0 && (se < ss || se > 63 || ds->scanComponents > 1)) || (ss == 0 && se != 0) ||
        (ah != 0 && ah != al + 1) || al > 13) {
      funcCodecFail(kCodecBadScan);
      return kScanFailed;
    }
    for (int k = 0; k < ds->componentCount; ++k) {
      JPEGComponent& c = st->components[k];
      if (!c.inScan) continue;
      if (ss == 0) {
        const std::uint16_t bit = static_cast<std::uint16_t>(1u << al);
        if (ah == 0) {
          if (c.dcBits != 0) { funcCodecFail(kCodecBadScan); return kScanFailed; }
          c.dcBits = static_cast<std::uint16_t>(0xFFFFu << al);
        } else {
          if (c.dcBits & bit) { funcCodecFail(kCodecBadScan); return kScanFailed; }
          c.dcBits = static_cast<std::uint16_t>(c.dcBits | bit);
        }
      }
      c.dcPred = 0;
      if (ss > 0) {
        if (c.acSel > 1 || !st->acTables[c.acSel].defined) { funcCodecFail(kCodecAcTable); return kScanFailed; }
        c.acTable = &st->acTables[c.acSel];
      } else if (ah == 0) {
        if (c.dcSel > 1 || !st->dcTables[c.dcSel].defined) { funcCodecFail(kCodecDcTable); return kScanFailed; }
        c.dcTable = &st->dcTables[c.dcSel];
      }
    }
    decoder = ss == 0 ? (ah == 0 ? kScanDcFirst : kScanDcRefine)
                      : (ah == 0 ? kScanAcFirst : kScanAcRefine);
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
    if (funcJPEGReadRestart(ds) < 0) return -1;
  }
  return 0;
}

// The blocks of one scan, each through D::Block with the restart
// bookkeeping between them.
template <typename D>
int ScanBlocks(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  JPEGBitReader& r = st->reader;
#ifdef QUOR_CODEC_TEST_HOOKS
  const bool hook = gJpegBlockHook && !ds->progressive;
#endif
  auto one = [&](JPEGComponent& c, std::int16_t* block) {
    if (r.end - r.next < kJpegReaderReserve) funcJPEGRefillWindow(ds);
    JpegBits b(r);
    const int result = D::Block(b, ds, c, block);
    b.Save();
    return Decoded(ds, result);
  };
  if (ds->scanComponents == 1) {
    int k = 0;
    while (k < ds->componentCount && !st->components[k].inScan) ++k;
    if (k == ds->componentCount) return funcCodecFail(kCodecScanComponent);
    JPEGComponent& c = st->components[k];
    for (std::uint32_t br = 0; br < c.blocksHigh; ++br) {
      const std::uint32_t rowMcu = br / c.vSamp * st->mcusPerRow;
      const std::uint32_t inRow = c.unitOffset + br % c.vSamp * c.hSamp;
      std::uint32_t mcu = rowMcu, h = 0;
      for (std::uint32_t bc = 0; bc < c.blocksWide; ++bc) {
        std::int16_t* unit = Unit(ds, mcu);
        if (unit == nullptr) return -1;
        std::int16_t* block = unit + 64 * (inRow + h);
        if (one(c, block) < 0) return -1;
#ifdef QUOR_CODEC_TEST_HOOKS
        if (hook) gJpegBlockHook(k, br, bc, block);
#endif
        if (AfterCall(ds, br + 1 == c.blocksHigh && bc + 1 == c.blocksWide) < 0) return -1;
        if (++h == c.hSamp) {
          h = 0;
          ++mcu;
        }
      }
    }
    return 0;
  }
  for (std::uint32_t mcu = 0; mcu < st->mcuCount; ++mcu) {
    std::int16_t* unit = Unit(ds, mcu);
    if (unit == nullptr) return -1;
    for (int k = 0; k < ds->componentCount; ++k) {
      JPEGComponent& c = st->components[k];
      if (!c.inScan) continue;
      for (int b = 0; b < c.compBlocks; ++b) {
        std::int16_t* block = unit + 64 * (c.unitOffset + static_cast<std::uint32_t>(b));
        if (one(c, block) < 0) return -1;
#ifdef QUOR_CODEC_TEST_HOOKS
        if (hook)
          gJpegBlockHook(k, mcu / st->mcusPerRow * c.vSamp + static_cast<std::uint32_t>(b / c.hSamp),
                         mcu % st->mcusPerRow * c.hSamp + static_cast<std::uint32_t>(b % c.hSamp), block);
#endif
      }
    }
    if (AfterCall(ds, mcu + 1 == st->mcuCount) < 0) return -1;
  }
  return 0;
}

int funcJPEGDecodeProgressiveScan(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  const ScanKind kind = funcJPEGStartProgressivePass(ds);
  if (kind == kScanFailed) return -1;
  funcJPEGInitReader(ds);
  st->restartCount = 0;
  int result;
  switch (kind) {
    case kScanSequential: result = ScanBlocks<Sequential>(ds); break;
    case kScanDcFirst: result = ScanBlocks<DcFirst>(ds); break;
    case kScanDcRefine: result = ScanBlocks<DcRefine>(ds); break;
    case kScanAcFirst: result = ScanBlocks<AcFirst>(ds); break;
    default: result = ScanBlocks<AcRefine>(ds); break;
  }
  ds->windowPos = static_cast<std::uint32_t>(st->reader.next - ds->inputWindow);
  ds->windowFill = static_cast<std::uint32_t>(st->reader.end - ds->inputWindow);
  for (int k = 0; k < ds->componentCount; ++k) st->components[k].inScan = 0;
  ++st->scansRead;
  // The pass's end (funcJPEGEndProgressivePass) has nothing more to do.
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

// Every scan up to the end of the image (funcJPEGReadProgressive), then
// the output from the store.
int DecodeAll(DecompStruct* ds) {
  JpegDecoderState* st = ds->jpeg;
  if (funcJPEGDecodeProgressiveScan(ds) < 0) return -1;
  for (;;) {
    ds->markersSeen = 0;
    while (!(ds->markersSeen & (kJpegMarkerSOS | kJpegMarkerEOI)))
      if (funcJPEGReadMarker(ds, 0) < 0) return -1;
    if (ds->markersSeen & kJpegMarkerEOI) break;
    if (funcJPEGDecodeProgressiveScan(ds) < 0) return -1;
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
