// RK200 status: the device events for status changes, the decoded code
// line and the images; the full status check; the document-ready status.
#include <cstring>

#include "core/param_store.h"
#include "core/state.h"
#include "core/status.h"
#include "devices/rk200/rk200_backend.h"
#include "devices/rk200/rk200_callbacks.h"
#include "devices/rk200/rk200_log.h"
#include "devices/rk200/rk200_device.h"
#include "devices/rk200/rk200_print.h"
#include "devices/rk200/rk200_session.h"
#include "micr/micr_format.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/system.h"

namespace {

using rk200::S;
using rk200::Ok;
using rk200::IsModel;
using rk200::Read;
using rk200::ClearErrorsTwice;

constexpr int kReconnectDefault = 8000;
constexpr win::DWORD kReconnectPoll = 10;
constexpr win::DWORD kBeepAfter = 200;





// Reads again every 10 ms while the device is silent or failing, for at
// most "Reconnect Delay" milliseconds.
win::BOOL ReconnectWait(win::BOOL ok, win::DWORD* status, win::DWORD* errors) {
  if (Ok(ok) && (*status != 0 || *errors != 0)) return ok;
  funcTrace("Waiting for RK2GetStatus to come on line.");
  int delay = funcGetParam(139);
  if (delay <= 0) delay = kReconnectDefault;
  const win::DWORD start = win::GetTickCount();
  while (!(Ok(ok) && (*status != 0 || *errors != 0)) &&
         win::GetTickCount() - start < static_cast<win::DWORD>(delay)) {
    win::Sleep(kReconnectPoll);
    ok = Read(status, errors);
  }
  return ok;
}

void SleepBlinkTime(bool withSleep) {
  const int blink = funcGetParam(181);
  if (withSleep && blink >= 1 && blink <= 2000) win::Sleep(static_cast<win::DWORD>(blink));
}


bool DoubleFeedDetectOff(win::DWORD errors) {
  return (errors & kRK2ErDoubleFeed) && funcGetParam(7) == 2;
}

// The error word's code, first match in the map's order; 0 when none.
// The condition bit 0x100 maps to -644 as well.
int MapErrors(win::DWORD errors) {
  if (errors & kRK2ErCommand) return -614;
  if (errors & kRK2ErMisfeed) return -216;
  if (errors & kRK2ErTooLong) return -607;
  if ((errors & kRK2ErDoubleFeed) && funcGetParam(7) != 2) return -217;
  if (errors & kRK2ErJam) return -220;
  if (errors & kRK2ErCondition) return -644;
  return 0;
}

// The power-on flag: cleared, the configuration reloaded, the status read
// again. Answers -618 when the device then shows nothing at all.
int PowerOn(win::DWORD* status, win::DWORD* errors, bool documentReady) {
  if ((*status & kRK2StPowerOn) == 0) return 0;
  funcTrace("RK2ClearPowerOnFlag");
  RK2ClearPowerOnFlag(S().dwDeviceID);
  if (documentReady) funcTrace("funcRK200Update");
  funcRK200Update(0x102);
  funcTrace(documentReady ? "funcRK200Status2" : "funcGetStatus2");
  const win::BOOL ok = Read(status, errors);
  if (documentReady)
    funcTrace("8: RK2GetStatus iStatus %d, dwStatusFlag %x, dwErrorFlag %x", ok, *status, *errors);
  else
    funcTrace("RK2GetStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x", ok, *status, *errors);
  if (*status == 0 && *errors == 0) {
    g_bConfigReloadPending = true;
    return -618;
  }
  return 0;
}

// Document-ready status, shared by funcRK200Status (check false) and
// funcRK200StatusCheck (check true).
int DocumentReady(bool check) {
  RK200Session& s = S();
  // Without a connection there is no device to ask (and none to wait for).
  if (!s.bConnected) return -125;
  if (s.iErrorOutStanding != 0) {
    s.iErrorOutStanding = 0;
    const bool wasOn = s.iEnableScan != 0;
    s.iEnableOK = 0;
    RK2DisableScan(s.dwDeviceID);
    s.iEnableScan = 0;
    if (wasOn) {
      win::Sleep(1);
      if (!Ok(RK2EnableScan(s.dwDeviceID))) return funcRK200LastError();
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

  if (g_iScannerModel == 440 && s.iEnableScan == 0) {
    for (int i = 1; i <= 5; ++i) {
      ok = Read(&status, &errors);
      funcTrace("InterLock2(%d) RK2GetStatus bReturn %d, dwRk2Status %x, dwRk2Errs %x", i, ok,
                status, errors);
      if ((status & kRK2StInterlock) == 0 || (status & kRK2StDocAtInput) == 0) break;
      if (i == 5) {
        s.iScanInProgress = 0;
        return -219;
      }
      win::Sleep(100);
    }
  }

  if (const int r = PowerOn(&status, &errors, true); r < 0)
    return r;

  if (IsModel({230, 215, 440, 30, 240}) && errors != 0) {
    const bool forced = funcGetParam(184) != 0 && (errors & kRK2ErJam) && IsModel({440, 230, 30, 240});
    if (!forced && !DoubleFeedDetectOff(errors)) {
      funcTrace("RK2ClearErrors 5");
      SleepBlinkTime(!check);
      ClearErrorsTwice();
    }
  }

  if ((status & kRK2StCartridge) == 0 && funcGetParam(31) != 0 && funcGetParam(164) != 0)
    return -553;

  if (const int code = MapErrors(errors); code != 0) {
    g_bConfigReloadPending = true;
    if (code == -644) {
      s.iScannerStatus = -644;
      return 0;
    }
    return code;
  }

  if (funcGetParam(111) != 0) {
    const win::DWORD mask = check ? 0x700004u : 0x700014u;
    return (status & mask) ? 1 : 0;
  }
  if (IsModel({230, 440, 240}) && funcGetParam(160) != 0) {
    const bool transport = (status & kRK2StInTransport) && IsModel({230, 240});
    const bool present = (!check && (status & kRK2StDocAtInput)) || (status & kRK2StInTrack) ||
                         transport || s.iDocumentInTrack != 0;
    if (s.iBatchCheckAvailable == 0 && present) {
      s.iBatchCheckAvailable = 1;
    } else if (s.iBatchCheckAvailable == 1 && s.iDocumentInTrack == 0 &&
               (status & (kRK2StDocAtInput | kRK2StInTrack | kRK2StInTransport)) == 0) {
      s.iBatchCheckAvailable = 0;
    }
    if (!check && (status & kRK2StDocAtInput)) return 1;
    return s.iBatchCheckAvailable;
  }
  if (check) return 0;
  return (status & kRK2StDocAtInput) ? 1 : 0;
}

}  // namespace

void cbStatusChange(std::uintptr_t value1, std::uintptr_t value2) {
  RK200Session& s = S();
  funcTraceDetail("Start cbStatusChange(%d,%d)", static_cast<int>(value1), static_cast<int>(value2));
  win::DWORD status = 0, errors = 0;
  const win::BOOL ok = Read(&status, &errors);
  if (status & kRK2StInTrack) s.iDocumentInTrack = 1;
  funcTrace("RK2GetStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x", ok, status, errors);

  if (!Ok(ok)) {
    g_bConfigReloadPending = true;
  } else {
    if (IsModel({230, 220, 440, 240}) && errors != 0) {
      if (funcGetParam(184) != 0 && (errors & kRK2ErJam) && IsModel({440, 230, 240})) {
        s.iScannerStatus = -220;
      } else if (DoubleFeedDetectOff(errors)) {
        funcTrace("DF5: bR = %5d, ST = %5d, SF = %x, EF = %x = DF", ok, g_iScannerModel, status,
                  errors);
        s.DFStatus = -217;
      } else {
        funcTrace("RK2ClearErrors 1");
        SleepBlinkTime(true);
        ClearErrorsTwice();
        s.DFStatus = -220;
      }
    }
    if (const int code = MapErrors(errors); code != 0) {
      s.iScannerStatus = code;
      g_bConfigReloadPending = true;
    } else {
      if (status & kRK2StHalted) s.iEnableOK = 0;
      if (s.iEnableOK != 0 && s.iEnableScan != 0 && funcGetParam(160) != 0 && s.iFastFeed != 0 &&
          s.DFStatus == 0 && (status & kRK2StReadyForNext) && (status & kRK2StDocAtInput) &&
          (status & kRK2StEarlyArmed) == 0 && s.iEarlyScansIssued - s.iEarlyScansUsed < 1) {
        funcTrace("RK2EnableEarlyScan STChg");
        funcRK200EarlyScanPrint();
        ++s.iEarlyScansIssued;
        RK2EnableEarlyScan(s.dwDeviceID);
      }
    }
  }

  if (status & kRK2StInTransport) s.iDocumentStatus |= kDocInTransport;

  if (funcGetParam(183) != 0) {
    const win::DWORD now = win::GetTickCount();
    if ((status & kRK2StDocAtInput) == 0) {
      if (s.dwFeederTick == 0) s.dwFeederTick = now;
    } else if (s.dwFeederTick != 0) {
      // The tick starts at 1, so the first document seen beeps too.
      if (now - s.dwFeederTick > kBeepAfter) win::MessageBeep(1);
      s.dwFeederTick = 0;
    }
  }

  if (status & kRK2StInPocket) {
    if (s.dwPocketTick == 0) s.dwPocketTick = win::GetTickCount();
  } else {
    s.dwPocketTick = 0;
  }

  funcCallBackOnStatus(status);
  funcTraceDetail("End cbStatusChange");
}

void cbMICR(std::uintptr_t, std::uintptr_t) {
  RK200Session& s = S();
  funcTrace("cbMICR Start");
  const char* text = RK2GetCodeline(s.dwDeviceID);
  funcTrace("cbMICR#1: pcMICR(%ld) = %s", static_cast<long>(reinterpret_cast<std::uintptr_t>(text)),
            text != nullptr ? text : "(null)");
  if (text == nullptr) {
    s.RK200CodeLine[0] = '\0';
    s.iErrorStatus = funcRK200LastError();
    return;
  }
  std::size_t n = ::strnlen(text, sizeof s.RK200CodeLine - 1);
  std::memcpy(s.RK200CodeLine, text, n);
  s.RK200CodeLine[n] = '\0';
  funcTraceDetail("Done with MICR Pointer");
  funcFormatMICR(s.RK200CodeLine, sizeof s.RK200CodeLine);
  s.iDocumentStatus |= kDocCodeline;
  funcCallBackMICRReady();
  funcTrace("cbMICR End");
}

void cbFrontImage(std::uintptr_t, std::uintptr_t) {
  RK200Session& s = S();
  funcTraceDetail("cbFrontImage Start");
  s.iDocumentInTrack = 0;
  s.pDIBPtrFront = RK2GetFrontImage(s.dwDeviceID);
  const auto addr = reinterpret_cast<std::uintptr_t>(s.pDIBPtrFront);
  funcTraceDetail("cbFrontImage#1: pDIBPtrFront = %ld, 0x%lx", static_cast<long>(addr),
               static_cast<unsigned long>(addr));
  if (s.pDIBPtrFront == nullptr) {
    funcTrace("DIBPtr Front is NULL");
    s.iErrorStatus = funcRK200LastError();
  }
  s.iDocumentStatus |= kDocFront;
  funcTraceDetail("cbFrontImage End");
}

void cbRearImage(std::uintptr_t, std::uintptr_t) {
  RK200Session& s = S();
  funcTraceDetail("cbRearImage Start");
  s.iDocumentInTrack = 0;
  s.pDIBPtrBack = RK2GetRearImage(s.dwDeviceID);
  const auto addr = reinterpret_cast<std::uintptr_t>(s.pDIBPtrBack);
  funcTraceDetail("cbRearImage#1: pDIBPtrBack = %ld, 0x%lx", static_cast<long>(addr),
               static_cast<unsigned long>(addr));
  if (s.pDIBPtrBack == nullptr) {
    funcTrace("DIBPtr Back is NULL");
    s.iErrorStatus = funcRK200LastError();
    funcTrace("pDIBPtrBack = %ld, dwReturn = %ld iErrorStatus %d", 0L, 0L, s.iErrorStatus);
  }
  s.iDocumentStatus |= kDocRear;
  funcTraceDetail("cbBackImage End");
}

int funcGetStatus(win::DWORD) {
  RK200Session& s = S();
  funcTrace("Start funcGetStatus");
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
  if (status & kRK2StHalted) s.iEnableOK = 0;
  if (status == 0 && errors == 0) {
    g_bConfigReloadPending = true;
    return -618;
  }
  if (const int r = PowerOn(&status, &errors, false); r < 0) return r;

  if (IsModel({230, 220, 440, 240}) && errors != 0) {
    if (funcGetParam(184) != 0 && (errors & kRK2ErJam) && IsModel({440, 230, 240})) {
      s.iScannerStatus = -220;
    } else if (DoubleFeedDetectOff(errors)) {
      funcTrace("2:DFStat = DF, dwEF = %lx", static_cast<unsigned long>(errors));
      s.DFStatus = -217;
    } else {
      funcTrace("RK2ClearErrors 2");
      SleepBlinkTime(true);
      ClearErrorsTwice();
      s.DFStatus = -217;
    }
  }

  if (const int code = MapErrors(errors); code != 0) {
    g_bConfigReloadPending = true;
    if (code != -644) return code;
    s.iScannerStatus = -644;
  }
  if (status & (kRK2StInTransport | kRK2StDocAtInput)) {
    s.iCheckAvailable = 1;
    funcTrace("A Check is Available or Ready");
  }
  if ((status & kRK2StCartridge) == 0 && funcGetParam(31) != 0) return -553;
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
