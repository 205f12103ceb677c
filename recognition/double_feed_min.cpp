// Least forms of the double-feed image test and the exception-table look-up.
// The skew, corner and top-edge tests are not built yet, nor the optical
// read of the code line, so the image test can only dismiss a document
// without a code line; any other answers 3 (optical read failed) and the
// double feed is kept.
#include "recognition/double_feed_min.h"

#include <cstring>

#include "core/apilog.h"
#include "core/exception_table.h"

namespace {
constexpr int kNoBitmap = -103;
constexpr int kOpticalReadFailed = 3;

bool Occurs(const char* text, const char* field, std::size_t size) {
  const std::size_t n = ::strnlen(field, size);
  if (n == 0) return true;
  char needle[17];
  std::memcpy(needle, field, n);
  needle[n] = '\0';
  return std::strstr(text, needle) != nullptr;
}
}  // namespace

int ZRNScanExpectFind(const char* codeLine) {
  if (funcLogLevel() != 0) funcApiLogf("ZRNScanExpectFind [%s]", codeLine != nullptr ? codeLine : "");
  if (codeLine == nullptr) return -1;
  const ZRNScanExceptionTable& table = funcExceptionTable();
  for (int i = 0; i < table.count && table.rows != nullptr; ++i) {
    const ZRNScanException& row = table.rows[i];
    if (::strnlen(row.routing, sizeof row.routing) == 0) continue;
    if (Occurs(codeLine, row.routing, sizeof row.routing) && Occurs(codeLine, row.account, sizeof row.account))
      return i;
  }
  return -1;
}

int IQAStatusCombTopEdge(const void* frontBitmap, const char* codeLine) {
  if (funcLogLevel() != 0) funcApiLog("IQAStatusCombTopEdge");
  if (frontBitmap == nullptr) return kNoBitmap;
  if (codeLine == nullptr || codeLine[0] == '\0') return 0;
  return kOpticalReadFailed;
}
