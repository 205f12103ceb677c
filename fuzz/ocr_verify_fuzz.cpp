// The OCR verification hooks on arbitrary captured images and magnetic
// lines: a 1-bit, 4-bit, 8-bit or 24-bit RawImage, or the rows of a
// packed bitmap, read optically and combined with the line, the combined
// line copied into a buffer exactly as large as the caller's.
//
// Input: byte 0 the hook, byte 1 the depth, byte 2 the resolution, byte 3
// the threshold of funcOCRMICRVerifyGrayThreshold; bytes 4..7 width and
// height (16-bit little-endian); byte 8 the magnetic line's length n,
// bytes 9..9 + n the line; the rest the pixel rows (a RawImage's top
// first, a bitmap's bottom-up and padded to 4 bytes), the height cut to
// the rows present.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/raw_image.h"
#include "recognition/ocr_verify.h"

namespace {

constexpr int kDepths[] = {1, 4, 8, 24};
// The hooks' settings as a fresh ini file gives them.
constexpr CodeLineCheckSettings kCheck{96, 0};
constexpr int kResolutions[] = {100, 200, 240, 300, 150};
constexpr int kMaxWidth = 4000;
constexpr int kMaxHeight = 1200;
// The generic rules with no option on.
const MICRVerifySettings kRules{};

// The line in a buffer of its own size, so that a write past it shows.
std::unique_ptr<char[]> Line(const std::uint8_t* text, std::size_t n) {
  auto line = std::make_unique<char[]>(n + 1);
  for (std::size_t i = 0; i < n; ++i) line[i] = text[i] == 0 ? '@' : static_cast<char>(text[i]);
  line[n] = '\0';
  return line;
}

void Terminated(const char* text, std::size_t size) {
  if (::strnlen(text, size) == size) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  const int hook = data[0] % 4;
  const int bits = kDepths[data[1] % 4];
  const int dpi = kResolutions[data[2] % 5];
  const int threshold = data[3];
  const int width = (data[4] | data[5] << 8) % (kMaxWidth + 1);
  const int wantedHeight = (data[6] | data[7] << 8) % (kMaxHeight + 1);
  const std::size_t n = std::min<std::size_t>(data[8], size - 9);
  const std::uint8_t* pixels = data + 9 + n;
  const std::size_t available = size - 9 - n;
  std::unique_ptr<char[]> line = Line(data + 9, n);

  if (hook == 2) {
    // Packed-bitmap rows, 4 or 8 bits.
    const int dibBits = bits == 4 ? 4 : 8;
    const std::size_t stride = (static_cast<std::size_t>(width) * dibBits + 31) / 32 * 4;
    if (stride == 0) return 0;
    const int height = static_cast<int>(std::min<std::size_t>(wantedHeight, available / stride));
    std::vector<std::uint8_t> rows(pixels, pixels + stride * static_cast<std::size_t>(height));
    funcOCRMICRVerifyDIBBits(rows.data(), width, height, static_cast<int>(stride), dibBits, dpi, line.get(), kCheck,
                             kRules);
    Terminated(line.get(), n + 1);
    return 0;
  }

  const std::size_t rowBytes = RawRowBytes(width, bits);
  const int height = rowBytes == 0 ? 0 : static_cast<int>(std::min<std::size_t>(wantedHeight, available / rowBytes));
  std::vector<std::uint8_t> record(kRawImageHeader + rowBytes * static_cast<std::size_t>(height));
  auto* image = reinterpret_cast<RawImage*>(record.data());
  *image = {static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), static_cast<std::int16_t>(bits),
            static_cast<std::int16_t>(dpi)};
  std::memcpy(RawRows(image), pixels, record.size() - kRawImageHeader);
  switch (hook) {
    case 0: funcOCRMICRVerifyBW(image, line.get(), n + 1, kCheck, kRules); break;
    case 1: funcOCRMICRVerifyGray(image, line.get(), n + 1, kCheck, kRules); break;
    default: {
      char full[kOCRCodeLineSize];
      std::memcpy(full, line.get(), n + 1);
      char text[256], confidences[256], combined[256] = "";
      int flag = -1;
      funcOCRMICRVerifyGrayThreshold(image, full, text, confidences, combined, threshold, &flag, 0, kRules);
      Terminated(full, sizeof full);
      Terminated(combined, sizeof combined);
      if (flag != 0) __builtin_trap();
      break;
    }
  }
  Terminated(line.get(), n + 1);
  return 0;
}
