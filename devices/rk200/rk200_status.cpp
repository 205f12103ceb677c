// RK200 status: the full status check every operation runs first, the
// document-ready status, and the reading of the device's condition words.
#include "devices/rk200/rk200_status.h"

#include <cstring>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/state.h"
#include "core/status.h"
#include "core/status_codes.h"
#include "core/waits.h"
#include "devices/rk200/rk200_bits.h"
#include "devices/rk200/rk200_callbacks.h"
#include "devices/rk200/rk200_device.h"
#include "devices/rk200/rk200_scanning.h"
#include "devices/rk200/rk200_session.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/system.h"

namespace {

using rk200::S;
using rk200::Ok;
using rk200::ModelIn;
using rk200::Read;
using rk200::ClearErrorsTwice;

// Milliseconds, as it is compared with a difference of tick counts.
constexpr win::DWORD kReconnectDefault = 8000;
constexpr win::DWORD kReconnectPoll = 10;

// Reads again every 10 ms while the device is silent or failing, for at
// most "Reconnect Delay" milliseconds.
win::BOOL ReconnectWait(win::BOOL ok, win::DWORD* status, win::DWORD* errors) {
  // Success alone is not enough: a read that leaves both words zero counts as a silent device and
  // is repeated.
  if (Ok(ok) && (*status != 0 || *errors != 0)) return ok;
  funcTrace("Waiting for RK2GetStatus to come on line.");
  const win::DWORD delay = funcWaitSetting(kParamReconnectDelay, kReconnectDefault);
  const win::DWORD start = win::GetTickCount();
  // The unsigned subtraction survives the tick counter's wrap: a start of 0xFFFFFFF0 and a present
  // tick of 0x10 give 32 ms elapsed.
  while (!(Ok(ok) && (*status != 0 || *errors != 0)) && win::GetTickCount() - start < delay) {
    win::Sleep(kReconnectPoll);
    ok = Read(status, errors);
  }
  // After a timeout this can still be a successful read with both words zero, which funcGetStatus
  // tests for separately.
  return ok;
}

// The power-on flag: cleared, the configuration reloaded, the status read
// again. Answers -618 when the device then shows nothing at all.
int PowerOn(win::DWORD* status, win::DWORD* errors, bool documentReady) {
  if ((*status & kRK200PowerOn) == 0) return 0;
  funcTrace("RK2ClearPowerOnFlag");
  RK2ClearPowerOnFlag(S().dwDeviceID);
  if (documentReady) funcTrace("funcRK200Update");
  // 0x102 joins the reload (0x2) with 0x100, so scanning comes back only if the reload had to
  // disable it; 0x1 would enable it regardless.
  funcRK200Update(0x102);
  funcTrace(documentReady ? "funcRK200Status2" : "funcGetStatus2");
  // The new words replace the caller's through the pointers, so the error checks that follow judge
  // the device as it is after the reload.
  const win::BOOL ok = Read(status, errors);
  if (documentReady)
    funcTrace("8: RK2GetStatus iStatus %d, dwStatusFlag %x, dwErrorFlag %x", ok, *status, *errors);
  else
    funcTrace("RK2GetStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x", ok, *status, *errors);
  if (*status == 0 && *errors == 0) {
    g_bConfigReloadPending = true;
    return kStatusNoOpenDevice;
  }
  return 0;
}

// Document-ready status, shared by funcRK200Status (check false) and
// funcRK200StatusCheck (check true).
int DocumentReady(bool check) {
  RK200Session& s = S();
  // Without a connection there is no device to ask (and none to wait for).
  if (!s.bConnected) return kStatusScannerMissing;
  // A disable put off earlier is carried out before the status is read. The mark is cleared first,
  // so it runs once per request, and wasOn is taken before iEnableScan is cleared, because it
  // decides whether scanning is restored.
  if (s.iErrorOutStanding != 0) {
    s.iErrorOutStanding = 0;
    const bool wasOn = s.iEnableScan != 0;
    s.iEnableOK = 0;
    RK2DisableScan(s.dwDeviceID);
    s.iEnableScan = 0;
    if (wasOn) {
      win::Sleep(1);
      if (!Ok(RK2EnableScan(s.dwDeviceID))) return funcRK200LastError();
      // Set only after the device accepted the enable; a refusal leaves iEnableScan and iEnableOK
      // at 0.
      s.iEnableScan = 1;
      s.iEnableOK = 1;
    }
  }

  win::DWORD status = 0, errors = 0;
  win::BOOL ok = Read(&status, &errors);
  funcTrace(check ? "7Check: RK2GetStatus iStatus %d, dwRk2Status %x, dwRk2Errs %x"
                  : "7: RK2GetStatus iStatus %d, dwRk2Status %x, dwRk2Errs %x",
            ok, status, errors);
  ok = ReconnectWait(ok, &status, &errors);
  if (!Ok(ok)) {
    g_bConfigReloadPending = true;
    return funcRK200LastError();
  }

  // Up to five reads with 100 ms between them, 400 ms of pauses at most. The loop ends as soon as
  // either bit is clear; both still set at the fifth read asks for a reset. The last words read
  // serve the checks below.
  if (g_iScannerModel == kModelRK440 && s.iEnableScan == 0) {
    for (int i = 1; i <= 5; ++i) {
      ok = Read(&status, &errors);
      funcTrace("InterLock2(%d) RK2GetStatus bReturn %d, dwRk2Status %x, dwRk2Errs %x", i, ok,
                status, errors);
      if ((status & kRK200Interlock) == 0 || (status & kRK200DocAvailable) == 0) break;
      if (i == 5) {
        s.iScanInProgress = 0;
        return kStatusResetScanner;
      }
      win::Sleep(100);
    }
  }

  if (const int r = PowerOn(&status, &errors, true); r < 0)
    return r;

  // Clearing acts on the device only: the local error word keeps its bits, so funcRK200MapErrors
  // below still reports what was cleared. A jam under forced ejection and a kept double feed stay
  // uncleared.
  if (ModelIn(kErrorClearingModels) && errors != 0) {
    const bool forced = funcGetParam(kParamForceEject) != 0 && (errors & kRK200ErrJam) && ModelIn(kForceEjectModels);
    if (!forced && !funcRK200DoubleFeedKept(errors)) {
      funcTrace("RK2ClearErrors 5");
      funcRK200SleepBlinkTime(!check);
      ClearErrorsTwice();
    }
  }

  if ((status & kRK200Cartridge) == 0 && funcGetParam(kParamInkJet) != 0 &&
      funcGetParam(kParamCheckPrintCartridge) != 0)
    return kStatusNoInkJetHead;

  if (const int code = funcRK200MapErrors(errors); code != 0) {
    g_bConfigReloadPending = true;
    // This condition is posted in iScannerStatus and answered as no document, while the other
    // codes go back as errors.
    if (code == kStatusDeviceCondition) {
      s.iScannerStatus = kStatusDeviceCondition;
      return 0;
    }
    return code;
  }

  if (funcGetParam(kParamEnableScan) != 0) {
    // The two masks differ in bit 0x10: a status of 0x10 alone answers 1 to funcRK200Status and 0
    // to funcRK200StatusCheck.
    const win::DWORD mask = check ? 0x700004u : 0x700014u;
    return (status & mask) ? 1 : 0;
  }
  if (ModelIn(kRK230Series) && funcGetParam(kParamScanBatch) != 0) {
    // The transport bit raises the batch mark only for these models, but below it keeps a raised
    // mark up for the whole series.
    const bool transport = (status & kRK200InTransport) && ModelIn(kTransportBatchModels);
    const bool present = (!check && (status & kRK200DocAvailable)) || (status & kRK200InTrack) ||
                         transport || s.iDocumentInTrack != 0;
    // iBatchCheckAvailable holds between calls: it rises on a sign of a document and falls only
    // when iDocumentInTrack and all three bits are clear. With only kRK200DocAvailable set, the
    // parameter check leaves a 0 at 0 and a 1 at 1.
    if (s.iBatchCheckAvailable == 0 && present) {
      s.iBatchCheckAvailable = 1;
    } else if (s.iBatchCheckAvailable == 1 && s.iDocumentInTrack == 0 &&
               (status & (kRK200DocAvailable | kRK200InTrack | kRK200InTransport)) == 0) {
      s.iBatchCheckAvailable = 0;
    }
    if (!check && (status & kRK200DocAvailable)) return 1;
    return s.iBatchCheckAvailable;
  }
  if (check) return 0;
  return (status & kRK200DocAvailable) ? 1 : 0;
}

}  // namespace

void funcRK200SleepBlinkTime(bool withSleep) {
  const int blink = funcGetParam(kParamBlinkTime);
  // A value outside the range means no pause and is not clamped: 2500 does not wait at all.
  if (withSleep && blink >= 1 && blink <= 2000) win::Sleep(static_cast<win::DWORD>(blink));
}

bool funcRK200DoubleFeedKept(win::DWORD errors) {
  // Other error bits do not matter here: a jam beside a kept double feed also goes uncleared, yet
  // funcRK200MapErrors still reports the jam.
  return (errors & kRK200ErrDoubleFeed) && funcGetParam(kParamDoubleFeed) == 2;
}

// The order is the priority when several bits are set. Double feed with jam gives the double feed,
// but with detection 2 that test is passed over and the jam is answered.
int funcRK200MapErrors(win::DWORD errors) {
  if (errors & kRK200ErrCommand) return kStatusPostMessage;
  if (errors & kRK200ErrMisfeed) return kStatusMisfeed;
  if (errors & kRK200ErrTooLong) return kStatusDocumentTooLong;
  if ((errors & kRK200ErrDoubleFeed) && funcGetParam(kParamDoubleFeed) != 2) return kStatusDoubleFeed;
  if (errors & kRK200ErrJam) return kStatusJam;
  if (errors & kRK200ErrCondition) return kStatusDeviceCondition;
  return 0;
}

int funcGetStatus(win::DWORD) {
  RK200Session& s = S();
  funcTrace("Start funcGetStatus");
  // Cleared before the first read, so an early error return cannot leave an earlier document's
  // mark standing.
  s.iCheckAvailable = 0;
  win::DWORD status = 0, errors = 0;
  win::BOOL ok = Read(&status, &errors);
  funcTrace("3: RK2GetStatus: bReturn = %d, dwStatusFlag = 0x%lx, dwErrorFlag = 0x%lx", ok,
            static_cast<unsigned long>(status), static_cast<unsigned long>(errors));
  ok = ReconnectWait(ok, &status, &errors);
  if (!Ok(ok)) {
    g_bConfigReloadPending = true;
    return funcRK200LastError();
  }
  if (status & kRK200Halted) s.iEnableOK = 0;
  if (status == 0 && errors == 0) {
    g_bConfigReloadPending = true;
    return kStatusNoOpenDevice;
  }
  if (const int r = PowerOn(&status, &errors, false); r < 0) return r;

  if (ModelIn(kDoubleFeedReviewModels) && errors != 0) {
    // The jam is left on the device and noted in iScannerStatus; the mapping below still returns
    // it as the error.
    if (funcGetParam(kParamForceEject) != 0 && (errors & kRK200ErrJam) && ModelIn(kForceEjectModels)) {
      s.iScannerStatus = kStatusJam;
    } else if (funcRK200DoubleFeedKept(errors)) {
      funcTrace("2:DFStat = DF, dwEF = %lx", static_cast<unsigned long>(errors));
      s.DFStatus = kStatusDoubleFeed;
    } else {
      funcTrace("RK2ClearErrors 2");
      funcRK200SleepBlinkTime(true);
      ClearErrorsTwice();
      s.DFStatus = kStatusDoubleFeed;
    }
  }

  if (const int code = funcRK200MapErrors(errors); code != 0) {
    g_bConfigReloadPending = true;
    // The device condition alone does not end the check: it is posted, and the document and
    // cartridge tests still run.
    if (code != kStatusDeviceCondition) return code;
    s.iScannerStatus = kStatusDeviceCondition;
  }
  // Tested ahead of the cartridge, so iCheckAvailable is set even when the missing ink-jet head is
  // the answer.
  if (status & (kRK200InTransport | kRK200DocAvailable)) {
    s.iCheckAvailable = 1;
    funcTrace("A Check is Available or Ready");
  }
  // Unlike the document-ready status, this does not consult kParamCheckPrintCartridge.
  if ((status & kRK200Cartridge) == 0 && funcGetParam(kParamInkJet) != 0) return kStatusNoInkJetHead;
  funcTrace("End funcGetStatus: bReturn = %d, dwStatusFlag = 0x%lx, dwErrorFlag = 0x%lx", ok,
            static_cast<unsigned long>(status), static_cast<unsigned long>(errors));
  return 0;
}

int funcRK200Status() { return DocumentReady(false); }

int funcRK200StatusCheck() {
  funcTrace("funcRK200StatusCheck");
  return DocumentReady(true);
}

win::BOOL funcRK200ReadStatusWait(win::DWORD* status, win::DWORD* errors) {
  return ReconnectWait(Read(status, errors), status, errors);
}
