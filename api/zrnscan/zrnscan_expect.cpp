// ZRNScanExpectSet, over the expected-document table of core.
#include "api/include/quorapi.h"
#include "core/zrnscan_expect.h"

// Exports the setter of the expected-document table with C linkage, passing every argument on
// unchanged and returning the core's answer.
extern "C" int ZRNScanExpectSet(int count, int row, const char* routing, const char* account, int method, int min,
                                int contrast, int options) {
  return funcZRNScanExpectSet(count, row, routing, account, method, min, contrast, options);
}
