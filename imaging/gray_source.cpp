// Sizes and gray copies for the gray-to-black-and-white converters.
#include "imaging/gray_source.h"

#include "api/params.h"
#include "imaging/gray_convert.h"

namespace {

// Tests image sizes and prepares the working image for a gray-to-black-and-white conversion. The
// larger sizes depend on a parameter read at the time of the call, so the same size can be refused
// before a setting change and taken after it.
constexpr int kParamResolution = 6;
constexpr int kResolution300 = 4;
constexpr int kStatusNoMemory = -106;
constexpr int kPlainWidth = 2048, kPlainHeight = 940;
constexpr int kMaxWidth = 3072, kMaxHeight = 1500;
constexpr int kMinHeight = 108;

}  // namespace

bool funcGrayConvertSizeAccepted(int width, int height) {
  if (width > kPlainWidth || height > kPlainHeight) {
    if (funcGetParam(kParamResolution) != kResolution300 || width > kMaxWidth || height > kMaxHeight) return false;
  }
  return height >= kMinHeight && width > 0;
}

int funcGrayWorkImage(const RawImage* image, const RawImage** work, RawBuffer& copy) {
  *work = image;
  // Other depths pass through untested, and copy keeps whatever it held.
  if (image->bitsPerPixel != 24) return 0;
  const std::size_t bytes = kRawImageHeader + RawRowBytes(image->width, 8) * static_cast<std::size_t>(image->height);
  copy.reset(static_cast<RawImage*>(std::malloc(bytes)));
  if (!copy) return kStatusNoMemory;
  // The gray pixels must be in place before work is pointed at the copy.
  funcConvColorImageToGray(image, copy.get(), 8, 0);
  *work = copy.get();
  return 0;
}
