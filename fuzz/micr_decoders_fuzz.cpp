// Device samples of any length and content through both decoders: the
// first byte picks the model handling and the second decoder's font.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "micr/mrv_decoder.h"
#include "micr/yd_decoder.h"

namespace {
const char* g_product = "RK230";
int ReadProduct(char* text, size_t cap) {
  std::snprintf(text, cap, "%s", g_product);
  return 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* kProducts[] = {"RK200", "RK220", "RK230", "RK240", "RK440", "CZE30"};
  g_product = kProducts[data[0] % 6];
  funcYDSetIdentityReaders(ReadProduct, nullptr);
  const size_t samples = (size - 1) / 2;
  // The caller's copy carries 1024 spare bytes behind the samples.
  std::vector<uint16_t> own(samples + 512, 0), second(samples + 512, 0);
  if (samples) std::memcpy(own.data(), data + 1, samples * 2);
  second = own;
  char text[100], conf[100], line[200];
  funcYDDecodeMICR(own.data(), static_cast<int>(samples * 2), text, conf, YDDecodeSettings{});
  MRVMICRSetFormat(3, 0, 0, 255, 63200, 1, 0, 0);
  MRVMICRDecode(second.data(), static_cast<int>(samples), (data[0] >> 4) % 3, 0, 0);
  MRVMICRGetCodeline(1, '@', line);
  return 0;
}
