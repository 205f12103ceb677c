// Sizes, gray copies and targets of the gray-to-black-and-white converters.
#include "imaging/gray_bw_shared.h"

#include "core/status_codes.h"
#include "imaging/gray_convert.h"
#include "platform/memory.h"

namespace {

// Screens images and targets for a gray-to-black-and-white conversion, and supplies its working
// image and its output. The size and target tests touch no pixels, so they can run before anything
// is allocated. A 24-bit image is replaced by a gray copy that must live as long as the work
// pointer, and finished rows go to memory or a file by the form of the target's name.
constexpr int kResolution300 = 4;
constexpr int kPlainWidth = 2048, kPlainHeight = 940;
constexpr int kMaxWidth = 3072, kMaxHeight = 1500;
constexpr int kMinHeight = 108;

}  // namespace

bool funcGrayConvertSizeAccepted(int width, int height, int resolution) {
  if (width > kPlainWidth || height > kPlainHeight) {
    // Passing either plain limit is enough to need the code: 1000 x 1200 is refused unless
    // resolution is 4.
    if (resolution != kResolution300 || width > kMaxWidth || height > kMaxHeight) return false;
  }
  return height >= kMinHeight && width > 0;
}

int funcGrayWorkImage(const RawImage* image, const RawImage** work, RawBuffer& copy) {
  *work = image;
  if (image->bitsPerPixel != 24) return 0;
  const std::size_t bytes = kRawImageHeader + RawRowBytes(image->width, 8) * static_cast<std::size_t>(image->height);
  copy.reset(static_cast<RawImage*>(std::malloc(bytes)));
  if (!copy) return kStatusNoMemory;
  // The depth test above and the fixed 8 meet this call's argument checks, so its answer is not
  // read.
  funcConvColorImageToGray(image, copy.get(), 8, 0);
  *work = copy.get();
  return 0;
}

int funcCheckGrayBWTarget(const char* target) {
  if (!target || !*target) return kStatusInvalid;
  if (!plat::IsMemoryName(target)) return 0;
  std::uint8_t* base = nullptr;
  std::size_t avail = 0;
  if (plat::ResolveMemoryName(target, &base, &avail) != 0 || avail < static_cast<std::size_t>(kG4HeaderBytes))
    return kStatusInvalid;
  return 0;
}

int funcWriteGrayBWTarget(const char* target, const G4Rows& rows, int crc, bool micrTag) {
  if (plat::IsMemoryName(target)) return funcCompressRowsMemTIFF(target, rows, crc, nullptr, micrTag);
  return funcCompressRowsTIFF(target, rows, crc, nullptr, micrTag);
}
