// One image through every gray-to-black-and-white converter. The first
// eight bytes choose the size (up to 400 x 300), the depth, the edge
// threshold and options, the level, the filter setting and the crop
// threshold; the rest are the pixels (repeated to fill the image).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/apilog.h"
#include "imaging/edge_detect.h"
#include "imaging/gray_area.h"
#include "imaging/gray_threshold.h"
#include "platform/memory.h"

// Builds one raw image from the input and hands that same record, never rebuilt, to five
// conversion calls in turn. Edge detection and area conversion each run twice, once into a
// caller's buffer and once into a registered memory block addressed by name; the plain threshold
// runs last. No result is compared: a finding can only come from a crash or a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  static bool quiet = (funcSetLogLevel(0), true);
  (void)quiet;
  static const int kDepths[] = {4, 8, 24, 1};
  const int w = 1 + (data[0] | (data[1] & 1) << 8) % 400;
  const int h = 100 + data[2] % 200;
  const int bits = kDepths[data[1] >> 6];
  // Spans -768 to 2292, so negative thresholds are tried too; a byte of 100 gives (100 - 64) * 12
  // = 432.
  const int threshold = (data[3] - 64) * 12;
  // The first two fields overlap in bits 8 and 9; the % 128 keeps the last within bits 24 to 30,
  // so the sign bit stays clear.
  const int options = data[4] << 2 | (data[5] & 7) << 8 | static_cast<int>(data[6] % 128) << 24;
  const int redFilter = data[5] >> 6;
  const GrayBWSettings settings{1, data[7]};
  const std::size_t rowBytes = RawRowBytes(w, bits);
  std::vector<std::uint8_t> image(8 + rowBytes * static_cast<std::size_t>(h));
  // The size check at the top leaves at least one pixel byte, so the modulus is never zero.
  for (std::size_t i = 8; i < image.size(); ++i) image[i] = data[8 + (i - 8) % (size - 8)];
  auto* raw = reinterpret_cast<RawImage*>(image.data());
  *raw = RawImage{static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), static_cast<std::int16_t>(bits), 200};

  std::vector<std::uint8_t> out(funcEdgeDetectResultBytes(w, h));
  funcConvGrayImageEdgeDetectBW(raw, nullptr, threshold, options, settings, reinterpret_cast<RawImage*>(out.data()),
                                out.size());
  std::vector<std::uint8_t> block(512 + rowBytes * static_cast<std::size_t>(h) / 4);
  // The block must stay registered until both calls that take its name are done.
  plat::RegisterBuffer(block.data(), block.size());
  char name[64];
  plat::FormatMemoryName(block.data(), name, sizeof name);
  funcConvGrayImageEdgeDetectBWFile(raw, name, threshold, options, settings);
  funcConvGrayArea(raw, name, nullptr, options, settings);
  plat::UnregisterBuffer(block.data());
  // Resized to this converter's own answer and zeroed, so nothing of the previous result remains.
  out.assign(funcConvGrayAreaResultBytes(w, h), 0);
  funcConvGrayArea(raw, nullptr, reinterpret_cast<RawImage*>(out.data()), options, settings, out.size());
  out.assign(funcThresholdResultBytes(w, h), 0);
  funcConvGrayImageThresholdBW(raw, data[3], redFilter, reinterpret_cast<RawImage*>(out.data()), out.size());
  return 0;
}
