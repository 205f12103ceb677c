// Scan set-up: the job's parameters brought to the call, between the
// connected back end's own steps, before a scan.
#include "api/scan.h"
#include "core/apilog.h"
#include "core/backend.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/status_codes.h"

namespace {

void HoldRegeneration(const ScannerBackEnd& backEnd, bool held) {
  if (backEnd.holdRegeneration != nullptr) backEnd.holdRegeneration(held);
}

}  // namespace

int funcRK400ScanSetup(int blackAndWhite, int job, int format, int memory, int grayLevels) {
  funcTrace("funcRK400ScanSetup 1");
  const ScannerBackEnd& backEnd = funcBackEnd();
  int result = 0;
  bool changed = false;
  // The job's settings do not regenerate the configuration one by one.
  HoldRegeneration(backEnd, true);

  if (backEnd.prepareScan != nullptr) {
    result = backEnd.prepareScan(blackAndWhite, grayLevels, &changed);
    if (result < 0) {
      HoldRegeneration(backEnd, false);
      return result;
    }
  }

  // MICR, front only, front and rear for each job the set-up accepts.
  struct Row {
    int job, micr, frontOnly, frontRear;
  };
  static constexpr Row kJobs[] = {{1, 0, 1, 0}, {3, 0, 0, 1}, {5, 1, 1, 0}, {7, 1, 0, 1}};
  if (job == 2 || job == 4 || job == 6) {
    result = kStatusBadParameter;
  } else {
    for (const Row& row : kJobs) {
      if (row.job != job) continue;
      changed |= funcBringParam(kParamMicrEnable, row.micr, &result);
      changed |= funcBringParam(kParamFrontOnly, row.frontOnly, &result);
      changed |= funcBringParam(kParamFrontRear, row.frontRear, &result);
    }
  }

  HoldRegeneration(backEnd, false);
  if (result < 0) return result;
  if (backEnd.finishScanSetup == nullptr) return result;
  return backEnd.finishScanSetup(changed, result, format, memory, blackAndWhite, grayLevels);
}
