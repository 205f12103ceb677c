// The best-image scan's front on arbitrary images: the contrast search or
// an expected document's method, each candidate converted, read, graded
// and scored, the kept one written into a "MD:" block. The first twelve
// bytes choose the size (up to 600 x 400), the depth, the options, the
// contrast range and step, the row's method, min and contrast, and whether
// the line is CMC7; then comes a magnetic line of up to 40 characters up
// to a NUL; the rest are the pixels (repeated to fill the image).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/apilog.h"
#include "core/state.h"
#include "platform/memory.h"
#include "api/zrnscan/zrnscan_buffers.h"
#include "api/zrnscan/zrnscan_call.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 14) return 0;
  // A scanner is connected: the parameters read in the caller's terms
  // (the fixed-threshold levels) answer as they do in a scan.
  static bool quiet = (funcSetLogLevel(0), g_iScannerType = 200, true);
  (void)quiet;
  static const int kDepths[] = {8, 4, 24, 8};
  const int w = 1 + (data[0] | (data[1] & 3) << 8) % 600;
  const int h = 100 + data[2] % 300;
  const int bits = kDepths[data[1] >> 6];

  ZRNScanCall c;
  ZRNScanSettings& s = c.settings;
  s.options = data[3] | (data[4] & 0x3F) << 8;
  s.startContrast = 200 + data[5] * 3;
  s.endContrast = s.startContrast + (data[6] % 4) * 150;
  s.incrementContrast = 50 + data[7] * 4;
  s.iqaMask = 0x801AE5u ^ (static_cast<std::uint32_t>(data[8]) << 16);
  s.maxSpeckles = 1200, s.minQuality = 5, s.maxBentCorner = 60, s.maxRawDensity = 26, s.maxTiffImageSize = 85;
  s.micr.format = {0, "YD"};   // the combination as a fresh ini file sets it
  c.writeBack = (s.options & kZRNWriteBack) != 0;
  c.colourFront = bits == 24;
  c.cmc7 = (data[9] & 1) != 0;

  std::size_t at = 12;
  std::size_t n = 0;
  while (at + n < size && n < 40 && data[at + n] != 0) ++n;
  std::memcpy(c.magnetic, data + at, n);
  c.magnetic[n] = '\0';
  at += n + 1;
  if (at >= size) return 0;

  const std::size_t rowBytes = RawRowBytes(w, bits);
  std::vector<std::uint8_t> image(8 + rowBytes * static_cast<std::size_t>(h));
  for (std::size_t i = 8; i < image.size(); ++i) image[i] = data[at + (i - 8) % (size - at)];
  c.frontGray = reinterpret_cast<RawImage*>(image.data());
  *c.frontGray = RawImage{static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), static_cast<std::int16_t>(bits),
                          200};

  std::vector<std::uint8_t> block(512 + rowBytes * static_cast<std::size_t>(h) / 4);
  plat::RegisterBuffer(block.data(), block.size());
  char name[64];
  plat::FormatMemoryName(block.data(), name, sizeof name);
  c.frontName = name;

  const int method = data[9] >> 1 & 3;
  if (method != 0 && !c.colourFront) {
    ZRNScanException row{};
    row.method = method;
    row.min = data[10];
    row.contrast = method == 1 ? 200 + data[11] * 3 : 2 + data[11] % 12;
    row.options = data[4] >> 6 | (data[11] & 0xFC);
    funcZRNScanFrontByRow(c, row);
  } else {
    funcZRNScanFrontSearch(c);
  }
  plat::UnregisterBuffer(block.data());
  return 0;
}
