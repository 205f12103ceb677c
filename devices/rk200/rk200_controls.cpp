// RK200 device controls: cleaning mode, eject, clearing a document from
// the transport, pocket selection, franking, firmware download and the
// MICR settings that go to the device at once.
#include "devices/rk200/rk200_controls.h"

#include <cstdio>
#include <cstring>

#include "core/apilog.h"
#include "core/backend.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/scanner_models.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "core/waits.h"
#include "devices/rk200/rk200_bits.h"
#include "devices/rk200/rk200_config.h"
#include "devices/rk200/rk200_device.h"
#include "devices/rk200/rk200_parts.h"
#include "devices/rk200/rk200_print.h"
#include "devices/rk200/rk200_scanning.h"
#include "devices/rk200/rk200_session.h"
#include "devices/rk200/rk200_status.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/profile.h"

namespace {

using rk200::S;
using rk200::Ok;
using rk200::On;
using rk200::ModelIn;
using rk200::Read;
using rk200::ClearErrorsTwice;

// Sends control requests to the device and keeps the session's flags and counters in step with
// them. The short entry points make one device call and turn a zero low byte in its answer into
// funcRK200LastError(). Clearing a document is the long path: it switches batch scanning off, lets
// the document run through while polling the part bits that the device events set in
// iDocumentStatus, then stops scanning and settles which error to answer. Eject and clear both
// drop pending early scans, so that the counters don't carry over into the next scan.
constexpr win::DWORD kPocketGap = 600;

// Disables scanning, sleeps 2 ms and enables it again: 0 or the error.
int Restart() {
  // A failed stop returns at once, so scanning is never enabled again on top of it.
  if (const int r = funcRK200StopScanning(); r != 0) return r;
  win::Sleep(2);
  return funcRK200EnableScanning();
}

// "SCAN Mode" stored and sent to the device. The store sends it itself
// where the connected table takes MICR settings at once; the ZE30's keyed
// settings would reach the device with no reload before the eject needs
// the mode.
void SetScanMode(int mode) {
  funcSetParam(kParamScanMode, mode);
  // The null file keeps the path funcRK200SetMICRParam already holds, and the mode is noted in
  // that file as well as sent.
  if (funcBackEnd().applySettingNow == nullptr) funcRK200SetMICRParam(nullptr, kParamScanMode, mode);
}

// The ZE30's mode-3 eject: the document runs out through scan mode 3.
int EjectMode3() {
  RK200Session& s = S();
  win::DWORD status = 0, errors = 0;
  Read(&status, &errors);
  // The stored mode must be 2 and the device must report the capability. A failed Read leaves
  // status zero, so it is refused here too.
  if (funcGetParam(kParamScanMode) != 2 || (status & kRK200ScanModeCapable) == 0) return kStatusBadParameter;
  SetScanMode(3);
  // Remembers whether scanning was on, so that the eject stops it afterwards only if it was
  // started here.
  const bool wasEnabled = s.iEnableScan != 0;
  int r = wasEnabled ? Restart() : funcRK200EnableScanning();
  if (r == 0) {
    // The document counts as out once the transport bit has been seen and has gone again. The loop
    // runs at most 50 times with 40 ms sleeps, about 2 seconds, and reaching that limit is not
    // reported as an error.
    bool seen = false;
    for (int i = 0; i < 50; ++i) {
      Read(&status, &errors);
      funcTrace("*****EJECT DOCUMENT MODE 3 status = %lx, %lx, %d", static_cast<unsigned long>(status),
                static_cast<unsigned long>(errors), s.iEnableScan);
      if (status & kRK200InTransport) seen = true;
      else if (seen) break;
      win::Sleep(40);
    }
    if (!wasEnabled) r = funcRK200StopScanning();
  }
  // Runs after a failed enable too. The check at the top only let mode 2 through, so this puts
  // back the mode found on entry.
  SetScanMode(2);
  return r;
}

// Puts "SCANBATCH Enable" back as it was when the clear began.
class ScanBatchOff {
 public:
  // The destructor restores the value on every way out of the scope, early returns included.
  ScanBatchOff() : saved_(funcGetParam(kParamScanBatch)) { funcSetParam(kParamScanBatch, 0); }
  ~ScanBatchOff() { funcSetParam(kParamScanBatch, saved_); }
  // Asks the saved value, because the parameter itself reads 0 while this object lives.
  bool wasOn() const { return saved_ > 0; }

 private:
  int saved_;
};

void BatchPrintOff() { funcBatchPrintState().mode = 0; }

// Waits for the document to run through; the result before the leave.
int RunDocumentOut() {
  RK200Session& s = S();
  // Each return below has to clear this flag again, or the next clear would answer
  // kStatusFeederEmpty at its in-progress check.
  s.iScanInProgress = 1;
  if (s.iEnableScan == 0) {
    s.iEnableOK = 1;
    // Cleared only when scanning is started here. If it was already enabled, parts that have
    // arrived still count for this document.
    s.iDocumentStatus = 0;
    if (const int r = funcRK200EnableScanning(); r != 0) {
      s.iScanInProgress = 0;
      return r;
    }
  }
  funcTrace("funcClearDocument#1: Scan Enabled");
  // The document runs out whole, with what the device's settings give.
  const int expected = funcRK200DeviceFormat(funcRK200JobFormat());
  const win::DWORD begin = win::GetTickCount();
  const win::DWORD extra = funcRK200AvailableWait() + funcRK200BatchWait();
  funcTrace("funcClearDocument#1: Starting");
  while (funcRK200AwaitingParts(expected, begin, extra)) {
    funcPumpMessages();
    win::Sleep(1);
  }
  funcTrace("funcClearDocument#1: Done scan, get information");
  // Scanning that is off after the wait means there is no document to judge, so this is answered
  // before the part bits are looked at.
  if (s.iEnableScan == 0) {
    s.iScanInProgress = 0;
    funcTrace("NO Cheques -- iEnableScan Zero");
    funcRK200ForgetDocument();
    return kStatusFeederEmpty;
  }
  int result = 0;
  // All expected bits must be there. With expected 6 and only 2 arrived, 6 & 2 is 2, not 6, so it
  // counts as a timeout. A negative iScannerStatus skips this branch and becomes the result
  // further down.
  if ((s.iDocumentStatus & expected) != expected && s.iScannerStatus >= 0) {
    funcTrace("NO Cheques -- timeout");
    const int st = funcGetStatus(s.dwDeviceID);
    result = st < 0 ? st : kStatusFeederEmpty;
  } else if ((s.iDocumentStatus & expected) == expected) {
    // A document that came through an early scan uses that scan up: issued 3 and used 2 become 3
    // and 3. Its print step already ran when cbStatusChange issued the scan, so BatchPrintString
    // is called only in the other case.
    if (s.iEarlyScansIssued > s.iEarlyScansUsed) ++s.iEarlyScansUsed;
    else if (funcBatchPrintState().mode != 0) BatchPrintString(1);
  }
  funcTrace("funcClearDocument#C: Done");
  // Later checks override earlier ones: a double feed replaces a timeout, and a negative
  // iScannerStatus replaces both.
  if (s.DFStatus == kStatusDoubleFeed) {
    funcTrace("RK2ClearErrors 3");
    ClearErrorsTwice();
    result = kStatusDoubleFeed;
  }
  s.DFStatus = 0;
  s.iDocumentStatus = 0;
  s.iScanInProgress = 0;
  s.iErrorOutStanding = 0;
  if (s.iScannerStatus < 0) result = s.iScannerStatus;
  return result;
}

}  // namespace

int funcZRNCleanMode(int on) {
  funcTrace("ZRNCleanMode(%d)", on);
  // The range is tested before the model, so a value of 2 is a bad parameter on every model.
  if (on != 0 && on != 1) return kStatusBadParameter;
  if (!ModelIn(kCleaningModels)) return kStatusInvalid;
  RK200Session& s = S();
  if (!Ok(RK2SetCleaningMode(s.dwDeviceID, on))) return funcRK200LastError();
  if (on == 0) {
    funcRK200ResetEarlyScans();
    s.iDocumentInTrack = 0;
  }
  return 1;
}

int funcRK200Eject(int mode) {
  RK200Session& s = S();
  funcTrace("funcRK200Eject(%d)", mode);
  // Track flag and early scans are reset before the device is asked, so they stay reset even if
  // the eject fails.
  s.iDocumentInTrack = 0;
  funcRK200ResetEarlyScans();
  // Only the ZE30 takes this path; on other models mode 3 goes to the library like any other mode.
  if (mode == 3 && g_iScannerModel == kModelZE30) return EjectMode3();
  if (!Ok(RK2EjectDocument(s.dwDeviceID, mode))) return funcRK200LastError();
  if (ModelIn(kErrorClearingModels)) {
    funcTrace("RK2ClearErrors 6");
    ClearErrorsTwice();
    // Blocks the caller for 3 seconds between clearing the errors and restarting or stopping the
    // scan.
    win::Sleep(3000);
    const int r = s.iEnableScan != 0 ? Restart() : funcRK200StopScanning();
    if (r != 0) return r;
  }
  s.iErrorOutStanding = 0;
  return 0;
}

int funcRK200ClearDocument() {
  RK200Session& s = S();
  // Models outside the error-clearing set have nothing run out; only their early scans are
  // dropped.
  if (!ModelIn(kErrorClearingModels)) {
    funcRK200ResetEarlyScans();
    return 0;
  }
  // Taken before anything is changed; the answer decides further down whether a document is run
  // out at all.
  const int ready = funcRK200StatusCheck();
  s.iDocumentInTrack = 0;
  // From here on every return restores the batch setting. While it is 0, cbStatusChange issues no
  // early scan, so no further document is requested during the clear.
  ScanBatchOff batch;
  funcTrace("funcRK200ClearDocument#1:");
  if (s.iScanInProgress != 0) {
    funcTrace("funcRK200ClearDocument#2:");
    return kStatusFeederEmpty;
  }
  funcTrace("funcRK200ClearDocument#3:  Before funcGetStatus1");
  // An error left from before is dropped and scanning stopped first, so that RunDocumentOut
  // enables it afresh.
  if (s.iErrorOutStanding != 0) {
    s.iErrorOutStanding = 0;
    s.iEnableOK = 0;
    if (const int r = funcRK200StopScanning(); r != 0) return r;
    win::Sleep(1);
  }
  const int st = funcGetStatus(s.dwDeviceID);
  funcTrace("funcClearDocument#4:  Before funcGetStatus2");
  if (st < 0) return st;
  if (ready != 1) {
    funcTrace("QUORClearDocument - No Document - Disabling");
    ClearErrorsTwice();
    if (s.iEnableScan != 0 && batch.wasOn()) {
      if (const int r = funcRK200StopScanning(); r != 0) return r;
      win::Sleep(2);
    }
    return kStatusFeederEmpty;
  }
  int result = RunDocumentOut();
  // For these results a failing stop replaces the result, and the pending early scans and batch
  // printing are dropped as well.
  if (result == kStatusDocumentTooLong || result == kStatusJam || result == kStatusDoubleFeed || result == kStatusMisfeed ||
      result == kStatusFeederEmpty) {
    s.iEnableOK = 0;
    if (ModelIn(kErrorClearingModels) && result != kStatusFeederEmpty) ClearErrorsTwice();
    if (const int r = funcRK200StopScanning(); r != 0) result = r;
    funcRK200ResetEarlyScans();
    BatchPrintOff();
  } else {
    funcTrace("RK2DisableScan - cea2");
    s.iEnableOK = 0;
    funcRK200StopScanning();
  }
  // An event's failed hand-over is this run's answer, once: left in the
  // session it would answer the next scan too.
  if (s.iErrorStatus != 0) {
    const int r = s.iErrorStatus;
    s.iErrorStatus = 0;
    funcTrace("1iErrorStatus = %d", r);
    funcRK200ResetEarlyScans();
    return r;
  }
  if (result != 0) {
    funcTrace("17dwReturn = %ld", static_cast<long>(result));
    funcRK200ResetEarlyScans();
    BatchPrintOff();
    return result;
  }
  if (s.iScannerStatus < 0) {
    funcTrace("1.1dwReturn = %ld", static_cast<long>(s.iScannerStatus));
    funcRK200ResetEarlyScans();
    BatchPrintOff();
    return s.iScannerStatus;
  }
  funcTrace("iStatusFront = %d", 0);
  return kStatusDoubleFeed;
}

int funcZRNSetPocket(int pocket) {
  RK200Session& s = S();
  // The pocket is sent only when the sorter parameter is 1; the wait and the jam check below run
  // in either case.
  if (funcGetParam(kParamSorter) == 1 && !Ok(RK2SetPocket(s.dwDeviceID, pocket))) return funcRK200LastError();
  if (g_iScannerModel == kModelRK440 && On(kParamLateJamTest)) {
    // dwPocketTick is when cbStatusChange first saw the document in the pocket. If 250 ms have
    // passed, the sleep is 600 - 250 = 350 ms; from 600 ms on there is none. The unsigned
    // subtraction stays right when the tick count wraps.
    const win::DWORD since = win::GetTickCount() - s.dwPocketTick;
    if (since < kPocketGap) {
      funcTrace("Pocket Sleeping!!!!!");
      win::Sleep(kPocketGap - since);
    }
  }
  win::DWORD status = 0, errors = 0;
  const win::BOOL ok = Read(&status, &errors);
  funcTrace("SetPocketStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x, Wait %d", ok,
            static_cast<unsigned>(status), static_cast<unsigned>(errors), 0);
  return (errors & kRK200ErrJam) ? kStatusJam : 1;
}

int funcZRNFrankDocument(int a, int b, int c) {
  // Any other franker mode is answered with success and no device call.
  if (funcGetParam(kParamFrankerMode) != 3) return 1;
  if (!Ok(RK2FrankDocument(S().dwDeviceID, static_cast<win::WORD>(a), static_cast<win::WORD>(b),
                           static_cast<win::WORD>(c))))
    return funcRK200LastError();
  return 1;
}

int funcRK200DownloadFirmware(const char* file) {
  if (!Ok(RK2DownloadFirmware(S().dwDeviceID, file))) return funcRK200LastError();
  return 1;
}

int funcRK200SetMICRParam(const char* file, int id, int value) {
  // Kept between calls. A null or too long name leaves the earlier path in place, and while the
  // path is empty the default configuration file is filled in.
  static char current[256] = "";
  if (file != nullptr && std::strlen(file) < sizeof current) std::strcpy(current, file);
  if (current[0] == '\0') std::snprintf(current, sizeof current, "%s", funcGetRK200ConfigFile());
  const char* key = nullptr;
  const win::DWORD device = S().dwDeviceID;
  switch (id) {
    case kParamMicrGain:
      RK2SetMICRGain(device, value, 0);
      key = "MICR Gain (x0.01)";
      break;
    case kParamMicrAgc:
      RK2SetMICRAGC(device, value, 0);
      key = "MICR AGC";
      break;
    case kParamScanMode:
      RK2SetScanMode(device, value);
      key = "SCAN Mode";
      break;
    // Leaves before the write below, which needs a key.
    default: return 1;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  win::WritePrivateProfileStringA("RK200 CONFIG", key, text, current);
  return 1;
}
