// A document's parts: the bits a job asks for and the device hands over,
// the wait's deadline and its condition.
#include "devices/rk200/rk200_parts.h"

#include "core/backend.h"
#include "core/param_ids.h"
#include "core/waits.h"
#include "devices/rk200/rk200_config.h"
#include "devices/rk200/rk200_device.h"
#include "devices/rk200/rk200_session.h"
#include "platform/clock.h"

namespace {

constexpr win::DWORD kAvailableWait = 2000;
constexpr win::DWORD kBatchWait = 500;

}  // namespace

int funcRK200RequestFormat(int scanJob) {
  return ((scanJob & kScanCodeLine) ? kDocCodeline : 0) | ((scanJob & kScanFront) ? kDocFront : 0) |
         ((scanJob & kScanRear) ? kDocRear : 0);
}

int funcRK200JobFormat() {
  using rk200::On;
  const int p42 = On(kParamFrontOnly), p43 = On(kParamFrontRear);
  return (On(kParamMicrEnable) ? kDocCodeline : 0) | ((p42 || p43) ? kDocFront : 0) | (p43 ? kDocRear : 0);
}

int funcRK200DeviceFormat(int job) {
  const int loaded = funcRK200LoadedFormat();
  return loaded >= 0 ? loaded : job;
}

win::DWORD funcRK200AvailableWait() {
  if (g_iScannerModel == kModelZE30) return kAvailableWait;
  return funcRK200Session().iCheckAvailable != 0 ? kAvailableWait : 0;
}

win::DWORD funcRK200BatchWait() {
  return rk200::ModelIn(kRK230Series) && rk200::On(kParamScanBatch) ? kBatchWait : 0;
}

bool funcRK200AwaitingParts(int expected, win::DWORD begin, win::DWORD extra) {
  const RK200Session& s = funcRK200Session();
  return (s.iDocumentStatus & expected) != expected && win::GetTickCount() - begin < extra + funcImageWait() &&
         s.iScannerStatus >= 0;
}
