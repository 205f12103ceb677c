// Sequential JPEG decoding: the bit reader's window, the MCUs of an
// interleaved scan, restart markers and the output set-up; the MCU-row
// loop (jpeg_dec_loop.h) hands their blocks to the pixel path.

#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/jpeg_dec.h"
#include "codecs/multiformat/jpeg_dec_huffman.h"
#include "codecs/multiformat/jpeg_dec_loop.h"

#ifdef QUOR_CODEC_TEST_HOOKS
JpegBlockHook gJpegBlockHook = nullptr;
#endif

namespace {

constexpr std::uint32_t kSequentialWindow = 9216;

}  // namespace

namespace {

// The blocks of MCU `mcu` of an interleaved sequential scan into `blocks`
// (the coefficient store's unit layout); bit b of acMask tells that block
// b may hold coefficients past its DC. 0, or -1 with the code (a failure
// that used bits past the data's end is named by what ended the data).
int funcJPEGDecodeMcuInline(DecompStruct* ds, std::uint32_t mcu, std::int16_t* blocks,
                                   std::uint64_t* acMask) {
  JpegDecoderState* st = ds->jpeg;
  JPEGBitReader& r = st->reader;
  std::uint64_t mask = 0;
  int b = 0;
  // The bits stay in registers over the whole MCU; the reader's record
  // is written back for a refill of the window and at the end.
  JpegBits bits(r);
  for (int k = 0; k < ds->componentCount; ++k) {
    JPEGComponent& c = st->components[k];
    for (int n = 0; n < c.compBlocks; ++n, ++b) {
      if (r.end - bits.next < kJpegReaderReserve) {
        bits.Save();
        funcJPEGRefillWindow(ds);
        bits.Load();
      }
      std::int16_t* block = blocks + 64 * b;
      const int any = funcJPEGDecodeBlockBits(bits, c, block);
      // A failure that used bits from past the data's end is named by
      // what stopped the data; any other keeps the decoder's code.
      if (any < 0) {
        bits.Save();
        const int code = funcGetCodecError();
        return funcCodecFail(r.bitCount < r.fakeBits ? funcJPEGStoppedCode(r, code) : code);
      }
      if (bits.count < r.fakeBits) {
        bits.Save();
        return funcCodecFail(funcJPEGStoppedCode(r, kCodecUnexpectedEnd));
      }
      mask |= static_cast<std::uint64_t>(any) << b;
#ifdef QUOR_CODEC_TEST_HOOKS
      if (gJpegBlockHook)
        gJpegBlockHook(k, mcu / st->mcusPerRow * c.vSamp + static_cast<std::uint32_t>(n / c.hSamp),
                       mcu % st->mcusPerRow * c.hSamp + static_cast<std::uint32_t>(n % c.hSamp), block);
#else
      (void)mcu;
#endif
    }
  }
  bits.Save();
  *acMask = mask;
  return 0;
}

// Reads markers up to the first scan start.
int ReadToScan(DecompStruct* ds) {
  while (!(ds->markersSeen & kJpegMarkerSOS)) {
    if (funcJPEGReadMarker(ds, 0) < 0) return -1;
    if (ds->markersSeen & kJpegMarkerEOI) return funcJPEGFailFreeing(ds, kCodecScanBeforeFrame);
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
    // funcJPEGStartSequential: the frame's sampling and geometry, the
    // reader, the pass and the output; a frame whose first scan does not
    // hold every component takes the stored path above (funcJPEGDecodeScans),
    // where each scan is started (funcJPEGStartScan, with funcJPEGScanSampling
    // and funcJPEGScanGeometry over the frame's own) by
    // funcJPEGStartProgressivePass.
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
              if (funcJPEGReadRestart(ds) < 0) return nullptr;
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

// Progressive frames take the same entry: the frame's own header sends them
// through the coefficient store.
int funcJPEGDecodeProgressive(DecompStruct* ds) { return funcJPEGDecodeSequential(ds); }
