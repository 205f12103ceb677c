// The best-image scan is not part of this build yet: it answers that the
// output is not available, so that its callers show a status instead of
// an image.
#include "core/apilog.h"
#include "core/export.h"

extern "C" QUORAPI int ZRNScan(char*, char*, char*, char*, char* codeLine, int*, int*, int*) {
  if (funcLogLevel() != 0) funcApiLog("ZRNScan: the best-image scan is not available");
  if (codeLine) codeLine[0] = 0;
  return -104;
}
