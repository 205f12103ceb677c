// The version calls.
#include <cstring>

#include "api/include/quorapi.h"
#include "core/status_codes.h"
#include "core/version.h"

extern "C" int QUORGetAPIVersion() { return kApiVersion; }

extern "C" int QUORGetAPIDate(char* out) {
  if (!out) return kStatusBadParameter;
  std::memcpy(out, kApiDate, sizeof kApiDate);
  return static_cast<int>(sizeof kApiDate - 1);
}

extern "C" int QUORGetScannerSupportedMask() { return kSupportedScannerMask; }
