// The E13B reader's working image, its band and speck removal.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "imaging/bw_postprocess.h"
#include "micr/verify.h"
#include "recognition/ocr/e13b_image.h"
#include "recognition/ocr/e13b_image_internal.h"

namespace {

OCRWorkImage g_image;

}  // namespace

namespace e13b {

OCRWorkImage& WorkImage() { return g_image; }

bool AllocateWorkImage(std::int32_t width, std::int32_t height, std::int32_t resolution, bool zeroed) {
  funcOCRFreeImage();
  if (width < 0 || height < 0) return false;
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  const std::size_t bytes = rowBytes * static_cast<std::size_t>(height);
  // One byte at least, so that an empty image still counts as loaded.
  const std::size_t block = std::max<std::size_t>(bytes, 1);
  auto* bits = static_cast<std::uint8_t*>(zeroed ? std::calloc(block, 1) : std::malloc(block));
  if (bits == nullptr) return false;
  g_image.bits = bits;
  g_image.width = width;
  g_image.height = height;
  g_image.bytesPerRow = static_cast<std::int32_t>(rowBytes);
  g_image.resolution = resolution;
  return true;
}

}  // namespace e13b

const OCRWorkImage& funcOCRWorkImage() { return g_image; }

int funcOCRFreeImage() {
  std::free(g_image.bits);
  g_image = OCRWorkImage{};
  return 0;
}

void funcOCRBandRows(int* first, int* end) {
  int top = 0, bottom = 0;
  funcGetOCRMICRRows(&top, &bottom);
  const int height = g_image.height;
  int f, e;
  if (top >= bottom) {
    f = height - g_image.resolution / 2;
    e = height;
  } else if (top < 0) {
    f = height + top;
    e = height;
  } else {
    f = top;
    e = std::min(bottom, height);
  }
  *first = std::max(f, 0);
  *end = e;
}

int funcOCRRemoveSpecks() {
  if (g_image.bits == nullptr || g_image.width < 3) return 0;
  int first = 0, end = 0;
  funcOCRBandRows(&first, &end);
  // The row above the band counts as white, so that a line coming down
  // from above the band is erased in the band as well.
  end = std::min(end, g_image.height);
  if (end - first >= 2)
    funcDespeckleBandBW({g_image.bits + static_cast<std::size_t>(first) * static_cast<std::size_t>(g_image.bytesPerRow),
                         end - first, g_image.bytesPerRow, g_image.width});
  return 0;
}

OCRReadCounters funcOCRReadCounters() {
  int reads = 0, failures = 0, a = 0, b = 0, c = 0, d = 0, flags = 0;
  funcGetMICRVerifyCounters(&reads, &failures, &a, &b, &c, &d, &flags);
  return {reads, failures};
}
