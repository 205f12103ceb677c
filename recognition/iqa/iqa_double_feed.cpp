// The confirmation of a suspected double feed from the front image: the
// geometry of two overlapped documents (a skew, a corner, a ragged top
// edge), and otherwise the code line read again optically.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/apilog.h"
#include "imaging/dib_output.h"
#include "imaging/dibutil.h"
#include "imaging/edge_detect.h"
#include "imaging/malloc_block.h"
#include "micr/verify.h"
#include "platform/paths.h"
#include "recognition/iqa/iqa_driver.h"
#include "recognition/iqa/iqa_status.h"
#include "recognition/ocr/e13b_read.h"

namespace {

// Results.
constexpr int kAccepted = 0;
constexpr int kDoubleFeed = 1;
constexpr int kNoTemporaryImage = 2;
constexpr int kOpticalReadFailed = 3;
constexpr int kLineDiffers = 5;

// The tests of two overlapped documents and their limits.
constexpr std::uint32_t kOverlapTests = kIQATestSkew | kIQATestCorners | kIQATestTopEdge;
constexpr int kMostSkewTenths = 30;
constexpr int kMostCorner = 75;
constexpr int kMostDifferences = 3;

constexpr char kTemporaryName[] = "DFNSMICR.tif";
constexpr unsigned kTempPathChars = 256;
constexpr int kCopyMode = 3;       // a row copy at the bitmap's own depth
constexpr int kTemporaryDpi = 200;
constexpr int kEdgeThreshold = 600;
constexpr int kCombineLimit = -3;
constexpr std::size_t kOpticalChars = 256;

// The front image at its own depth, 200 dpi, written as the temporary
// Group 4 TIFF by edge detection. The caller's bitmap is copied first: the
// conversion turns 24-bit rows into R, G, B order in place.
bool WriteTemporaryImage(const void* dib, const char* name, char* codeLine, const DibOutputSettings& settings,
                         const GrayBWSettings& gray) {
  const auto* base = static_cast<const std::uint8_t*>(dib);
  const int width = DIBPixelWidth(dib), height = DIBPixelHeight(dib), bits = DIBBitCount(dib);
  const std::size_t rows = static_cast<std::size_t>(height);
  const std::size_t dibBytes = static_cast<std::size_t>(DIBBitsPtr(dib) - base) + DIBStride(width, bits) * rows;
  const std::size_t rawBytes = kRawImageHeader + RawRowBytes(width, bits) * rows;
  MallocBlock<std::uint8_t> copy(static_cast<std::uint8_t*>(std::malloc(dibBytes)));
  MallocBlock<std::uint8_t> raw(static_cast<std::uint8_t*>(std::malloc(rawBytes)));
  if (!copy || !raw) return false;
  std::memcpy(copy.get(), base, dibBytes);
  auto* image = reinterpret_cast<RawImage*>(raw.get());
  if (funcDIBToRawImage(copy.get(), image, kCopyMode, 0, 0, 0, kTemporaryDpi, codeLine, settings) < 0) return false;
  return funcConvGrayImageEdgeDetectBWFile(image, name, kEdgeThreshold, kEdgeStandardOptions, gray) >= 0;
}

}  // namespace

int funcIQAStatusCombTopEdge(const void* frontDib, char* codeLine, const DibOutputSettings& conversion,
                             const GrayBWSettings& gray, const MICRVerifySettings& micr) {
  funcTrace("IQAStatusCombTopEdge");
  if (funcLoadIQAMemoryFromDIB(frontDib) != 0) return kIQANotLoaded;
  IQARequest q;
  q.mask = kOverlapTests;
  q.maxCorner = kMostCorner;
  q.verifyLog = micr.verifyLog;
  IQAResults r{};
  TestIQADocument(kIQALeaveImage, nullptr, nullptr, q, &r);
  const std::int32_t* s = r.slot;
  if (micr.verifyLog & 2)
    funcDebugLogf("Skew %d, Corners (%d,%d,%d,%d), TopEdge %d", s[kIQASlotSkewAngle], s[kIQASlotCornerTopLeft],
                  s[kIQASlotCornerTopLeft + 1], s[kIQASlotCornerTopLeft + 2], s[kIQASlotCornerTopLeft + 3],
                  s[kIQASlotTopEdge]);
  bool overlapped = s[kIQASlotSkewAngle] > kMostSkewTenths || s[kIQASlotTopEdge] > 0;
  for (int i = 0; i < 4; ++i) overlapped = overlapped || s[kIQASlotCornerTopLeft + i] > kMostCorner;
  if (overlapped) return kDoubleFeed;
  if (!codeLine || codeLine[0] == '\0') return kAccepted;

  char name[kTempPathChars + sizeof kTemporaryName + 1];
  const win::DWORD n = win::GetTempPathA(kTempPathChars, name);
  if (n == 0 || n >= kTempPathChars) name[0] = '\0';
  const std::size_t len = std::strlen(name);
  if (len > 0 && name[len - 1] != '\\') std::strcat(name, "\\");
  std::strcat(name, kTemporaryName);
  if (!WriteTemporaryImage(frontDib, name, codeLine, conversion, gray)) return kNoTemporaryImage;

  char text[kOpticalChars] = "", confidences[kOpticalChars] = "";
  if (funcOCRE13BFile(name, 1, 0, text, confidences, conversion.check.hongKongRules) != kOCRRead)
    return kOpticalReadFailed;
  // Under the generic rules; the combined line is not kept.
  std::vector<char> combined(std::strlen(codeLine) + kOpticalChars);
  funcCombineMICR(codeLine, text, confidences, combined.data(), kCombineLimit, micr);
  if ((funcMICRVerifyFlags() & kVerifyNotVerified) == 0 && funcMICRDifferenceCount() > kMostDifferences)
    return kLineDiffers;
  return kAccepted;
}
