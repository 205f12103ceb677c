// Gray pages of any content through the optical CMC7 reader, and the
// merge of arbitrary magnetic and optical lines.
//
// Byte 0: bit 0 picks the merge; otherwise bits 1-2 pick the page's form
// (raw pixels, or one dark run per column, which reaches the bar logic
// far more often) and bit 3 a resolution or depth the reader refuses.
// Bytes 1-3 give the page's size; the rest its content.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "recognition/ocr/cmc7_ocr.h"

namespace {

constexpr std::size_t kHeader = 4;

// Three NUL-separated lines of the data, each copied into a block of
// exactly its own length.
void Merge(const std::uint8_t* data, std::size_t size) {
  std::string part[3];
  int k = 0;
  for (std::size_t i = 1; i < size && k < 3; ++i) {
    if (data[i] == 0) ++k;
    else part[k] += static_cast<char>(data[i]);
  }
  auto merged = std::make_unique<char[]>(part[0].size() + 1);
  funcMergeCMC7MICR(part[0].c_str(), part[1].c_str(), part[2].c_str(), merged.get(), 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  if (data[0] & 1) {
    Merge(data, size);
    return 0;
  }
  const int width = 226 + (data[1] | (data[2] & 0x07) << 8);  // 226 to 2273
  const int height = 226 + data[3] % 64;
  const bool refused = (data[0] & 8) != 0;
  const int bits = refused && (data[0] & 16) ? 24 : 8;
  const std::size_t rows = RawRowBytes(width, bits) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> page(kRawImageHeader + rows, 230);
  RawImage* image = reinterpret_cast<RawImage*>(page.data());
  image->width = static_cast<std::int16_t>(width);
  image->height = static_cast<std::int16_t>(height);
  image->bitsPerPixel = static_cast<std::int16_t>(bits);
  image->dpi = static_cast<std::int16_t>(refused && bits == 8 ? 200 : 300);
  std::uint8_t* pixels = RawRows(image);
  const std::uint8_t* content = data + kHeader;
  const std::size_t n = size - kHeader;
  if ((data[0] >> 1 & 3) == 0) {
    std::memcpy(pixels, content, n < rows ? n : rows);
  } else if (bits == 8) {
    // Column c: a dark run in the bottom 226 rows, its top, length and
    // level from content byte c.
    for (int c = 0; c < width && static_cast<std::size_t>(c) < n; ++c) {
      const std::uint8_t b = content[c];
      if (b == 0) continue;
      const int top = height - 1 - 40 - (b >> 5) * 8, length = (b & 0x1F) + 8;
      const std::uint8_t level = (data[0] & 0x40) && (b & 1) ? 110 : 20;
      for (int r = top; r < top + length && r < height; ++r)
        pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] = level;
    }
  }
  auto text = std::make_unique<char[]>(kCMC7OcrBuffer), confidences = std::make_unique<char[]>(kCMC7OcrBuffer);
  funcOCRCMC7(image, text.get(), confidences.get());
  return 0;
}
