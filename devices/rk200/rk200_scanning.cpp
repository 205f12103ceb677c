// RK200 scanning switched on and off, and the configuration reloaded
// into the device, with the checks that a document in the transport
// refuses both.
#include "devices/rk200/rk200_scanning.h"

#include "core/apilog.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "devices/rk200/rk200_bits.h"
#include "devices/rk200/rk200_config.h"
#include "devices/rk200/rk200_device.h"
#include "devices/rk200/rk200_session.h"
#include "platform/devices/zo2viv/zo2viv.h"

namespace {

using rk200::S;
using rk200::Ok;

// Switches scanning off when this library or the device has it on.
bool DisableWhenOn(win::DWORD status) {
  if (S().iEnableScan == 0 && (status & kRK200Armed) == 0) return false;
  funcTraceDetail("RK2DisableScan");
  S().iEnableOK = 0;
  RK2DisableScan(S().dwDeviceID);
  S().iEnableScan = 0;
  return true;
}

}  // namespace

// A document on its way does not keep scanning on: it goes on to its
// pocket, and the device takes no further one.
int funcRK200Disable() {
  funcTrace("funcRK200Disable");
  win::DWORD status = 0, errors = 0;
  const win::BOOL ok = RK2GetStatus(S().dwDeviceID, &status, &errors);
  funcTraceDetail("RK2GetStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x", ok, status, errors);
  if ((ok & 0xFF) == 0) status = errors = 0;
  DisableWhenOn(status);
  return 1;
}

void funcRK200HoldForReload() {
  RK200Session& s = S();
  g_bConfigReloadPending = true;
  if (s.iScanInProgress != 0 || s.iEnableScan == 0) return;
  funcTraceDetail("RK2DisableScan");
  s.iEnableOK = 0;
  RK2DisableScan(s.dwDeviceID);
  s.iEnableScan = 0;
}

bool funcRK200DeferReload() {
  RK200Session& s = S();
  // A document the device took by itself and whose parts wait for the next
  // call: a reload now would arm the device again, and the next document
  // would take the place of this one.
  bool later = s.iScanInProgress != 0 || (s.iDocumentStatus & kDocParts) != 0;
  if (!later) {
    win::DWORD status = 0, errors = 0;
    later = (RK2GetStatus(s.dwDeviceID, &status, &errors) & 0xFF) != 0 && RK200DocumentOnItsWay(status);
  }
  if (later) funcRK200HoldForReload();
  return later;
}

int funcRK200Update(int flags) {
  funcTrace("funcRK200Update#1:");
  int kept = 0;
  win::DWORD status = 0, errors = 0;
  const win::BOOL ok = RK2GetStatus(S().dwDeviceID, &status, &errors);
  funcTraceDetail("RK2GetStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x", ok, status, errors);
  if ((ok & 0xFF) == 0) {
    kept = funcRK200LastError();
    status = errors = 0;
  }
  if (status & kRK200InTransport) return kStatusDocumentInTransport;
  if (DisableWhenOn(status) && (flags & 0x100)) flags |= 0x1;
  if (flags & 0x2) {
    funcTrace("RK2InitDeviceFromFile");
    // The file is written from the parameters first, once a caller has
    // named it: the device takes the settings in force, and what it took is
    // known (a file it was not given whole is not loaded).
    if (!funcRK200ConfigFileNamed())
      SetConfigData();
    else if (!funcWriteRK200ConfigFile(nullptr))
      return kStatusDiskWrite;
    if ((RK2InitDeviceFromFile(S().dwDeviceID, funcGetRK200ConfigFile(), "RK200 CONFIG") &
         0xFF) == 0)
      return funcRK200LastError();
    funcRK200ConfigLoaded();
  }
  if (flags & 0x1) {
    funcTrace("RK2EnableScan");
    if ((RK2EnableScan(S().dwDeviceID) & 0xFF) == 0) {
      S().iEnableScan = 0;
      return funcRK200LastError();
    }
    S().iEnableScan = 1;
    S().iEnableOK = 1;
  }
  funcTrace("funcRK200Update#2:");
  return kept < 0 ? kept : 1;
}

int funcRK200EnableScanning() {
  RK200Session& s = S();
  if (!Ok(RK2EnableScan(s.dwDeviceID))) {
    s.iEnableScan = 0;
    return funcRK200LastError();
  }
  s.iEnableScan = 1;
  return 0;
}

int funcRK200DisableDevice() { return Ok(RK2DisableScan(S().dwDeviceID)) ? 0 : funcRK200LastError(); }

int funcRK200StopScanning() {
  S().iEnableScan = 0;
  return funcRK200DisableDevice();
}
