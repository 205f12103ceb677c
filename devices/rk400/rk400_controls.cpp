// RK400-family device controls: eject, clearing errors, pocket and sorter,
// firmware and the run counters.
#include "devices/rk400/rk400_controls.h"

#include <cstdint>

#include "core/apilog.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/status.h"
#include "core/status_codes.h"
#include "devices/rk400/rk4dll.h"

int funcRK400ClearErrors() { return RKClearErrors() != 0 ? kStatusClearErrorsFailed : 0; }

int funcRK400Eject(int, int mode) {
  const int r = RKEject(0, static_cast<std::int16_t>(mode == 1 ? 1 : 0));
  return r < 0 ? kStatusEjectFailed : 0;
}

int funcRK400SetPocket(int pocket) {
  const int r = RKSetDestinationPocket(pocket);
  return r != 0 ? funcConvertStatus(r) : 1;
}

int funcRK400DownloadFirmware(const char* file) {
  const int r = RKUpdateFirmw(file);
  if (r != 0) return 1;
  // The device library answers 0 when the download failed.
  funcConvertStatus(r);
  return kStatusScsiCommunication;
}

int funcRK400ReadRunInfo(int* runTime, int* documents) {
  int a = 0, b = 0;
  const int r = RKReadCounters(&a, &b);
  if (r != 0) return funcConvertStatus(r);
  if (runTime != nullptr) *runTime = a;
  if (documents != nullptr) *documents = b;
  return 0;
}

int funcUnsupported() { return kStatusUnsupported; }
int funcUnsupported(int, int) { return kStatusUnsupported; }
