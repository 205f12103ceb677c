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

// `source(mcu, visible, acMask)` answers the MCU's coefficients in the
// store's unit layout (NULL with the code set); for an MCU row above the
// crop window they are not looked at. Answers 0 or -1.
template <typename Source>
int funcJPEGOutputLoopT(DecompStruct* ds, Source source) {
  JpegDecoderState* st = ds->jpeg;
  const std::uint64_t end = static_cast<std::uint64_t>(st->scaledFirstRow) + st->rowsToProduce;
  const int nc = ds->componentCount;
  std::uint64_t d = 0;
  for (std::uint32_t row = 0; row < st->mcuRows && d < end; ++row, d += st->stripRows) {
    const bool visible = d + st->stripRows > st->scaledFirstRow;
    for (std::uint32_t m = 0; m < st->mcusPerRow; ++m) {
      std::uint64_t ac = 0;
      const std::int16_t* blocks = source(row * st->mcusPerRow + m, visible, &ac);
      if (blocks == nullptr) return -1;
      if (!visible) continue;
      int b = 0;
      for (int k = 0; k < nc; ++k) {
        const JPEGComponent& c = st->components[k];
        for (int i = 0; i < c.vSamp; ++i)
          for (int h = 0; h < c.hSamp; ++h, ++b)
            funcJPEGRenderBlock(st, c, blocks + 64 * b, (ac >> b) & 1, st->sampleBuffers[k],
                                static_cast<std::uint32_t>(h) + static_cast<std::uint32_t>(c.hSamp) * m, i);
      }
    }
    if (visible && funcJPEGDeliverStrip(ds, d) < 0) return -1;
  }
  return 0;
}
