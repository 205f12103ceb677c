// The identity calls: answered by the back end that is connected.
#include "api/include/quorapi.h"
#include "core/apilog.h"
#include "core/backend.h"
#include "core/state.h"

namespace {
void Empty(char* s) {
  if (s != nullptr) s[0] = '\0';
}
}  // namespace

extern "C" int QUORGetScannerType() { return funcIdentifiedScannerType(); }

extern "C" int QUORGetScannerInfo(unsigned char* adapter, unsigned char* target, char* vendor, char* product,
                                  char* release, int showBox) {
  funcTrace("QUORGetScannerInfo");
  return funcBackEnd().scannerInfo(adapter, target, vendor, product, release, showBox);
}

extern "C" int QUORGetScannerSerialNumber(char* serial, int* counterA, int* counterB) {
  funcTrace("QUORGetScannerSerialNumber");
  if (counterB != nullptr) *counterB = 0;
  if (counterA != nullptr) *counterA = 0;
  Empty(serial);
  return funcBackEnd().serialNumber(serial, counterA, counterB);
}
