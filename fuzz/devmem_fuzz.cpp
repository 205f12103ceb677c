// Arbitrary bytes as the scan buffer of an RK400-family scanner, holding
// exactly the bytes given: the TIFF header reader, the conversion of a
// TIFF or a BMP file image into a RawImage in place, and the margin crops
// of a converted 1-bit image. A refused buffer must be left as it was; a
// converted one must describe an image that lies within the buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "core/apilog.h"
#include "imaging/devmem.h"

using fuzzsupport::Check;
using fuzzsupport::Terminated;

namespace {

bool Fits(const std::vector<std::uint8_t>& buffer, long size) {
  if (size < static_cast<long>(kRawImageHeader) || static_cast<std::size_t>(size) > buffer.size()) return false;
  const auto* image = reinterpret_cast<const RawImage*>(buffer.data());
  if (image->width < 0 || image->height < 0) return false;
  return kRawImageHeader + RawRowBytes(image->width, image->bitsPerPixel) * static_cast<std::size_t>(image->height) <=
         buffer.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  funcSetLogLevel(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte chooses the settings the conversions read; the rest is
  // the buffer.
  const std::uint8_t settings = data[0];
  const DeviceImageSettings given{(settings & 1) != 0, ((settings >> 1) & 1) != 0, (settings >> 2) & 7};
  const int hint = settings >> 5;
  const std::vector<std::uint8_t> input(data + 1, data + size);

  MemTiffInfo info{};
  funcParseMemTIFFHeader(input.data(), &info, input.size());

  std::vector<std::uint8_t> tiff = input;
  long bytes = -1, offset = -1;
  const int t = funcAddMemTIFFHeader(tiff.data(), 1, &bytes, &offset, hint * 40, given, tiff.size());
  if (t == -316) {
    Check(tiff == input);
  } else if (t >= 0) {
    Check(offset == 0 && Fits(tiff, bytes));
    auto* image = reinterpret_cast<RawImage*>(tiff.data());
    if (image->bitsPerPixel == 1 && image->height > 0 && image->width > 0) {
      funcCropBWImageTop(image, hint, 0);
      funcCropBWImageRight(image, hint, 0);
      Check(image->width >= 0 && image->height >= 0);
    }
  }

  std::vector<std::uint8_t> bmp = input;
  bytes = offset = -1;
  const int b = funcAddMemHeaderToBMP(bmp.data(), 0, &bytes, &offset, given, bmp.size());
  if (b == -316) Check(bmp == input);
  if (b == 0) Check(offset == 0 && Fits(bmp, bytes));
  return 0;
}
