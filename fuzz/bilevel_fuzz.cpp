// libFuzzer target for the 1-bit decoders. The first 12 bytes choose the
// format, the page and view geometry and the path (band decoder, or the
// line decoders driven row by row); the rest is the coded data, read from
// memory in an allocation of its own size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "codecs/bilevel/bw_decoder.h"
#include "codecs/bilevel/bw_view.h"

namespace {

constexpr int kCodes[] = {0, 1, 2, 3, 4, 5, 7, 10, 11, 6, 9, 1 | 256};

unsigned u16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  const std::uint8_t* h = data;
  std::vector<std::uint8_t> coded(data + 12, data + size);

  BWView v{};
  v.fd = -1;
  v.source = reinterpret_cast<std::uintptr_t>(coded.data());
  v.bytesLeft = static_cast<std::int32_t>(coded.size());
  v.compression = static_cast<std::uint32_t>(kCodes[h[0] % (sizeof kCodes / sizeof kCodes[0]) ] & 0xFF);
  v.imageWidth = 1 + u16(h + 1) % 3000;
  v.imageHeight = 1 + u16(h + 3) % 600;
  const bool runsOnly = h[5] & 0x20;
  v.rotation = runsOnly ? 0 : h[5] & 3;
  v.renderFlags = ((h[5] >> 2) & 3) | (h[5] & 0x40 ? BWRenderBlackIsZero : 0);
  v.fillOrder = (h[5] >> 4) & 1;
  v.zoomX = runsOnly ? 2048 : 1 + static_cast<std::int32_t>(u16(h + 6) % 9000);
  v.zoomY = runsOnly ? 2048 : 1 + static_cast<std::int32_t>(u16(h + 8) % 9000);
  v.originX = runsOnly ? 0 : h[10] * 7u;
  v.originY = runsOnly ? 0 : h[10] * 3u;
  v.viewWidth = runsOnly ? (v.imageWidth + 7) & ~7u : 8 + (h[11] & 0x3F) * 8u;
  v.viewHeight = runsOnly ? 16 : 1 + (h[11] >> 6) * 97u + (h[1] & 0x1F);
  v.control = BWViewInit | BWViewBytesLeftSet;
  if (h[11] & 0x01) {
    v.chunkSize = 64u << (h[2] & 7);
    v.control |= BWViewChunkSet;
  }

  if (!runsOnly) {
    int r;
    int calls = 0;
    while ((r = BWDecompBand(&v)) == BWBandReady && ++calls < 10000) {
      BWBandRect rect;
      BWGetBandRect(&v, &rect);
    }
    BWDecompFree(&v);
    return 0;
  }

  // The runs only, as a caller measuring the page does it.
  if (BWDecompInit(&v) != 0) return 0;
  for (std::uint32_t line = 0; line < v.imageHeight; ++line) {
    BWRefillInput(&v);
    std::swap(v.curChanges, v.refChanges);
    const int r = BWDecodeLine(static_cast<int>(v.compression), v.refChanges, v.curChanges,
                               static_cast<int>(v.imageWidth), static_cast<int>(line), v.input,
                               &v.inputPos, &v.bitBuffer, &v.bitCount);
    if (r != 0) break;
    // A decoded row is a valid change list: its changes never go down,
    // and it holds no more than the width and the two of a row opened
    // with runs of 0.
    std::int32_t last = 0;
    int i = 0;
    for (; v.curChanges[i] < static_cast<std::int32_t>(v.imageWidth); ++i) {
      if (v.curChanges[i] < last) __builtin_trap();
      last = v.curChanges[i];
    }
    if (i > static_cast<int>(v.imageWidth) + 2) __builtin_trap();
  }
  BWDecompFree(&v);
  return 0;
}
