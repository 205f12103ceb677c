// The MCU-row loop of the JPEG reader's output, inlined into each
// decoder with its source of coefficients: every MCU's blocks through the
// inverse DCT into the sample buffers, then each MCU row's strip to the
// caller (funcJPEGDeliverStrip).
#pragma once
#include <cstring>

#include "codecs/multiformat/jpeg_dec.h"

// The 64 samples of a block into its place: the inverse DCT, or for a
// block of its DC alone the one sample it gives, written straight into
// the sample buffer at 1:1 and through the component's placer otherwise.
inline void funcJPEGRenderBlock(const JpegDecoderState* st, const JPEGComponent& c, const std::int16_t* coef,
                                bool ac, std::uint8_t* buffer, std::uint32_t column, int row) {
  const std::int16_t* m = c.quantTable->multipliers;
  alignas(16) std::uint8_t samples[64];
  std::uint8_t* out = samples;
  std::size_t pitch = 8;
  if (c.direct) {
    pitch = st->bufferStride;
    out = buffer + static_cast<std::size_t>(8 * row) * pitch + 8u * column;
  }
  if (ac) {
    c.inverseDct(coef, m, out, pitch);
  } else {
    const std::int16_t dc = static_cast<std::int16_t>(coef[0] * m[0]);
    const std::uint8_t v = st->useMmx ? funcJPEGLaneSample(dc) : funcJPEGPlainSample(dc);
    for (int r = 0; r < 8; ++r) std::memset(out + r * pitch, v, 8);
  }
  if (!c.direct) c.placeBlock(st, c.hFactor, c.vFactor, buffer, column, row, samples);
}

// Blocks with coefficients past their DC go through the two-block kernel
// where the form and level have one: a block waits for the next such
// block, of its MCU or (while the source keeps the last MCU's
// coefficients) of the next one.
struct JpegPairedBlocks {
  const JpegDecoderState* st;
  struct Held {
    const JPEGComponent* c;
    const std::int16_t* coef;
    std::uint8_t* buffer;
    std::uint32_t column;
    int row;
    std::uint32_t mcu;
  } held{};
  bool holding = false;

  void Block(const JPEGComponent& c, const std::int16_t* coef, bool ac, std::uint8_t* buffer,
             std::uint32_t column, int row, std::uint32_t mcu) {
    if (!ac || st->idctPair == nullptr) return funcJPEGRenderBlock(st, c, coef, ac, buffer, column, row);
    if (!holding) {
      held = {&c, coef, buffer, column, row, mcu};
      holding = true;
      return;
    }
    holding = false;
    alignas(16) std::uint8_t samplesA[64], samplesB[64];
    std::uint8_t* outA = samplesA;
    std::uint8_t* outB = samplesB;
    std::size_t pitchA = 8, pitchB = 8;
    const std::size_t stride = st->bufferStride;
    if (held.c->direct) {
      pitchA = stride;
      outA = held.buffer + static_cast<std::size_t>(8 * held.row) * stride + 8u * held.column;
    }
    if (c.direct) {
      pitchB = stride;
      outB = buffer + static_cast<std::size_t>(8 * row) * stride + 8u * column;
    }
    st->idctPair(held.coef, held.c->quantTable->multipliers, outA, pitchA, coef, c.quantTable->multipliers, outB,
                 pitchB);
    if (!held.c->direct)
      held.c->placeBlock(st, held.c->hFactor, held.c->vFactor, held.buffer, held.column, held.row, samplesA);
    if (!c.direct) c.placeBlock(st, c.hFactor, c.vFactor, buffer, column, row, samplesB);
  }
  // The block held goes alone: at the end of an MCU row, or after MCU
  // `mcu` when it came from an earlier one (or the source keeps no MCU
  // but the one in hand).
  void Release() {
    if (!holding) return;
    holding = false;
    funcJPEGRenderBlock(st, *held.c, held.coef, true, held.buffer, held.column, held.row);
  }
  void EndMcu(std::uint32_t mcu, bool keepsLast) {
    if (holding && (!keepsLast || held.mcu != mcu)) Release();
  }
};

// `source(mcu, visible, acMask)` answers the MCU's coefficients in the
// store's unit layout (NULL with the code set); for an MCU row above the
// crop window they are not looked at. With `keepsLast` they stay as they
// are until the source is asked for the MCU after the next. Answers 0 or
// -1.
template <typename Source>
int funcJPEGOutputLoopT(DecompStruct* ds, Source source, bool keepsLast = false) {
  JpegDecoderState* st = ds->jpeg;
  const std::uint64_t end = static_cast<std::uint64_t>(st->scaledFirstRow) + st->rowsToProduce;
  const int nc = ds->componentCount;
  JpegPairedBlocks blocks{st};
  std::uint64_t d = 0;
  for (std::uint32_t row = 0; row < st->mcuRows && d < end; ++row, d += st->stripRows) {
    const bool visible = d + st->stripRows > st->scaledFirstRow;
    for (std::uint32_t m = 0; m < st->mcusPerRow; ++m) {
      std::uint64_t ac = 0;
      const std::uint32_t mcu = row * st->mcusPerRow + m;
      const std::int16_t* coef = source(mcu, visible, &ac);
      if (coef == nullptr) return -1;
      if (!visible) continue;
      int b = 0;
      for (int k = 0; k < nc; ++k) {
        const JPEGComponent& c = st->components[k];
        for (int i = 0; i < c.vSamp; ++i)
          for (int h = 0; h < c.hSamp; ++h, ++b)
            blocks.Block(c, coef + 64 * b, (ac >> b) & 1, st->sampleBuffers[k],
                         static_cast<std::uint32_t>(h) + static_cast<std::uint32_t>(c.hSamp) * m, i, mcu);
      }
      blocks.EndMcu(mcu, keepsLast);
    }
    blocks.Release();
    if (visible && funcJPEGDeliverStrip(ds, d) < 0) return -1;
  }
  return 0;
}
