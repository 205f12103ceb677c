// Least form of the double-feed image test. The skew, corner and top-edge
// tests are not built yet, nor the optical read of the code line, so the
// image test can only dismiss a document without a code line; any other
// answers 3 (optical read failed) and the double feed is kept.
#include "recognition/double_feed_min.h"

#include "core/apilog.h"

namespace {
constexpr int kNoBitmap = -103;
constexpr int kOpticalReadFailed = 3;
}  // namespace

int IQAStatusCombTopEdge(const void* frontBitmap, const char* codeLine) {
  if (funcLogLevel() != 0) funcApiLog("IQAStatusCombTopEdge");
  if (frontBitmap == nullptr) return kNoBitmap;
  if (codeLine == nullptr || codeLine[0] == '\0') return 0;
  return kOpticalReadFailed;
}
