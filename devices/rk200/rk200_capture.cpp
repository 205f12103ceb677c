// RK200 capture: funcGetImage arms the device, waits for the code-line and
// image events, hands the images over, confirms or dismisses a suspected
// double feed, keeps batch scanning flowing with early scans and turns it
// all into one ApiStatus.
#include <cstdio>
#include <cstring>

#include "core/apilog.h"
#include "core/exception_table.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "core/waits.h"
#include "devices/rk200/rk200_bits.h"
#include "devices/rk200/rk200_callbacks.h"
#include "devices/rk200/rk200_capture.h"
#include "devices/rk200/rk200_config.h"
#include "devices/rk200/rk200_controls.h"
#include "devices/rk200/rk200_device.h"
#include "devices/rk200/rk200_events.h"
#include "devices/rk200/rk200_micr_raw.h"
#include "devices/rk200/rk200_parts.h"
#include "devices/rk200/rk200_print.h"
#include "devices/rk200/rk200_scanning.h"
#include "devices/rk200/rk200_session.h"
#include "devices/rk200/rk200_status.h"
#include "devices/gray_bw_settings.h"
#include "devices/micr_verify_settings.h"
#include "micr/verify.h"
#include "micr/yd_decoder.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "recognition/iqa/iqa_status.h"
#include "core/zrnscan_expect.h"

namespace {

using rk200::S;
using rk200::Ok;
using rk200::On;
using rk200::ModelIn;
using rk200::Read;
using rk200::ClearErrorsTwice;

constexpr win::DWORD kTransportWait = 5000;
constexpr win::DWORD kEarlyScanAfter = 650;
constexpr win::DWORD kUSB1Wait = 5000;

// Model 440 sends a double-fed document to pocket 1.
void PocketOneOn440() {
  if (funcGetParam(kParamSorter) == 1) {
    funcZRNSetPocket(1);
    win::Sleep(200);
  }
  win::Sleep(500);
}

void EarlyScan(const char* line) {
  RK200Session& s = S();
  funcTrace("%s", line);
  funcRK200EarlyScanPrint();
  ++s.iEarlyScansIssued;
  RK2EnableEarlyScan(s.dwDeviceID);
}

// The conditions of the early scans 2 and 3 apart from their timing.
bool EarlyScanWanted(bool made) {
  const RK200Session& s = S();
  return On(kParamScanBatch) && s.iFastFeed == 0 && !made && s.DFStatus == 0;
}

// Early scan 2 or 3: with a document ready at the input behind one that
// is ready for the next.
bool TryEarlyScan(const char* line) {
  win::DWORD status = 0, errors = 0;
  Read(&status, &errors);
  if ((status & kRK200ReadyForNext) && (status & kRK200DocAvailable)) {
    EarlyScan(line);
    return true;
  }
  return false;
}

void DebugLine(const char* text) {
  if (funcGetParam(kParamOcrMicrVerifyLog) & 2) funcDebugLog(text);
}

int Count(const char* text, char c) {
  int n = 0;
  for (; *text != '\0'; ++text) n += *text == c;
  return n;
}

// A suspected double feed: kept (-217, or -220 on a jammed 440) or
// dismissed (0).
int ConfirmDoubleFeed(char* codeLine) {
  RK200Session& s = S();
  funcTrace("RK2ClearErrors 3");
  if (g_iScannerModel == kModelRK440) PocketOneOn440();
  funcRK200SleepBlinkTime(true);
  ClearErrorsTwice();
  int result = kStatusDoubleFeed;
  if (g_iScannerModel == kModelRK440) {
    win::DWORD status = 0, errors = 0;
    Read(&status, &errors);
    if (status & kRK200PhotoJam) result = kStatusJam;
  }

  int count = Count(codeLine, '@');
  if (count < 2 && On(kParamAmericanMicrRules) && (Count(codeLine, ':') > 2 || Count(codeLine, ';') > 2)) count = 2;

  const int row = ZRNScanExpectFind(codeLine);
  const ZRNScanExceptionTable& table = funcExceptionTable();
  const int options = row >= 0 && row < table.count ? table.rows[row].options : 0;
  char line[160];
  if (options & kExpectDismissDoubleFeed) return 0;
  if (options & kExpectKeepDoubleFeed) count = 2;
  if (count < 2) {
    if (s.pDIBPtrFront != nullptr) {
      const int image = funcIQAStatusCombTopEdge(s.pDIBPtrFront, codeLine, funcRK200OutputSettings(),
                                                 funcReadGrayBWSettings(), funcReadMICRVerifySettings());
      if (image == 0) return 0;
      funcTrace("DFNS Image Error %x", static_cast<unsigned>(image));
      std::snprintf(line, sizeof line, "DFNS Image Error %x", static_cast<unsigned>(image));
      DebugLine(line);
    }
  } else {
    funcTrace("DFNS MICR ERRORS %d (%s)", count, codeLine);
    std::snprintf(line, sizeof line, "DFNS MICR ERRORS %d (%s)", count, codeLine);
    DebugLine(line);
  }
  return result;
}

void FillDecodeResult() {
  MICRDecodeResult& r = funcMICRDecodeResult();
  funcYDGetMICRReads(r.peakText, r.peakConfidence, r.offsets, r.waveText, r.waveConfidence);
  r.peakText[sizeof r.peakText - 1] = r.peakConfidence[sizeof r.peakConfidence - 1] = '\0';
  r.waveText[sizeof r.waveText - 1] = r.waveConfidence[sizeof r.waveConfidence - 1] = '\0';
  // The second decoder's line, as the raw code-line event kept it.
  std::snprintf(r.secondLine, sizeof r.secondLine, "%s", funcInternalMRVLine());
}

// ZE30 pre-checks (steps before the reload): 1 to go on, else the status.
int ZE30PreChecks(bool* goOn) {
  RK200Session& s = S();
  *goOn = false;
  win::DWORD status = 0, errors = 0;
  auto readLogged = [&]() -> bool {
    const win::BOOL ok = Read(&status, &errors);
    funcTrace("ZE30 RK2GetStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x", ok, status, errors);
    if (!Ok(ok)) s.iEnableOK = 0;
    return Ok(ok);
  };
  if (funcGetParam(kParamScanMode) == 0) {
    if (!readLogged()) return funcRK200LastError();
    if ((status & kRK200ScanModeCapable) == 0) {
      funcQUORSetParam(kParamScanMode, 1);
      g_bConfigReloadPending = true;
    }
  }
  if (!readLogged()) return funcRK200LastError();
  for (int i = 0; i < 50 && (status & kRK200InTransport) && errors == 0; ++i) {
    win::Sleep(20);
    Read(&status, &errors);
  }
  if (errors != 0 || (funcGetParam(kParamScanMode) == 1 && (status & (kRK200PhotoJam | kRK200InTrack)))) {
    funcTrace("FAILING AT TOP OF GET IMAGE");
    const int r = funcGetStatus(s.dwDeviceID);
    return r != 0 ? r : kStatusJam;
  }
  if (status & (kRK200PhotoJam | kRK200Halted)) {
    funcTrace("Error or PhotoJam on ZE30 -- No Scan");
    return kStatusJam;
  }
  *goOn = true;
  return 0;
}

// The late jam test of the ZE30 in scan mode 1: 0 or -220.
int ZE30LateJam() {
  funcTrace("****CHECKING REVERSE MODE*******");
  if (funcGetParam(kParamScanMode) != 1 || On(kParamNoLateZE30JamTest)) return 0;
  win::DWORD status = 0, errors = 0;
  Read(&status, &errors);
  funcTrace("*****CHECKING STATUS status = %lx, %lx", static_cast<unsigned long>(status),
            static_cast<unsigned long>(errors));
  for (int i = 0; i < 50 && (status & kRK200InTransport) && errors == 0; ++i) {
    win::Sleep(20);
    Read(&status, &errors);
    funcTrace("*****CHECKING STATUS status = %lx, %lx", static_cast<unsigned long>(status),
              static_cast<unsigned long>(errors));
  }
  if (errors != 0) {
    funcTrace("JAM TESTING: dwErrorFlag = %8lx", static_cast<unsigned long>(errors));
    return kStatusJam;
  }
  return (status & kRK200PhotoJam) ? kStatusJam : 0;
}

// How the device is left after the document; answers the new dwReturn.
int LeaveDevice(int dwReturn) {
  RK200Session& s = S();
  if (On(kParamEnableScan)) {
    funcTrace("funcGetImage#D: Reenable scan before leaving - 1732");
    s.iEnableOK = 1;
    s.iDocumentStatus = 0;
    if (const int r = funcRK200EnableScanning(); r != 0) dwReturn = r;
    return dwReturn;
  }
  if (dwReturn == kStatusDocumentTooLong || dwReturn == kStatusJam || dwReturn == kStatusDoubleFeed || dwReturn == kStatusMicrParse ||
      dwReturn == kStatusMisfeed) {
    s.iEnableScan = 0;
    s.iEnableOK = 0;
    funcTrace("RK2DisableScan");
    if (g_iScannerModel == kModelRK220) {
      funcTrace("funcGetImage: iErrorOutStanding = 1");
      s.iErrorOutStanding = 1;
    } else {
      funcTrace("RK2DisableScan");
      if (g_iScannerModel == kModelRK440 && dwReturn == kStatusDoubleFeed) PocketOneOn440();
      const bool forced = On(kParamForceEject) && (dwReturn == kStatusDocumentTooLong || dwReturn == kStatusJam) &&
                          ModelIn(kForceEjectModels);
      if (!forced && ModelIn(kErrorClearingModels)) {
        funcRK200SleepBlinkTime(true);
        ClearErrorsTwice();
      }
      if (const int r = funcRK200DisableDevice(); r != 0) dwReturn = r;
      if (On(kParamScanBatch) && ModelIn(kRK230Series)) funcRK200DisableDevice();
      funcRK200ResetEarlyScans();
    }
    return dwReturn;
  }
  if (dwReturn == kStatusFeederEmpty) {
    s.iEnableScan = 0;
    s.iEnableOK = 0;
    funcTrace("RK2DisableScan");
    if (const int r = funcRK200DisableDevice(); r != 0) dwReturn = r;
    funcRK200ResetEarlyScans();
    return dwReturn;
  }
  s.iEnableScan = 0;
  s.iEnableOK = 0;
  // Scanning counts as off now: a device still armed (armed again inside
  // the call, by a reload that found it on) would pick the next document
  // unasked, so it is switched off. Batch scanning keeps its early scans.
  if (!On(kParamScanBatch)) {
    win::DWORD status = 0, errors = 0;
    if (Ok(Read(&status, &errors)) && (status & kRK200Armed)) {
      funcTrace("RK2DisableScan");
      if (const int r = funcRK200DisableDevice(); r != 0 && dwReturn == 0) dwReturn = r;
    }
  }
  return dwReturn;
}

// Waits, 1 ms a round and at most "Image Wait", while a document is in the
// transport, or in the track or at the pocket before the device is ready
// for the next one; not for one the device stopped (a jam, a misfeed).
void WaitForEmptyTransport() {
  win::DWORD status = 0, errors = 0;
  const win::DWORD start = win::GetTickCount();
  auto stopped = [&] { return (status & kRK200Halted) || (errors & (kRK200ErrJam | kRK200ErrMisfeed)); };
  while (Ok(Read(&status, &errors)) && !stopped() && RK200DocumentOnItsWay(status) &&
         win::GetTickCount() - start < funcImageWait())
    win::Sleep(1);
}

// Scanning off, then the track left to empty: the device takes no
// configuration while a document is still on its way to the pocket.
void StopAndEmptyTheTrack() {
  RK200Session& s = S();
  funcTrace("RK2DisableScan");
  s.iEnableOK = 0;
  RK2DisableScan(s.dwDeviceID);
  s.iEnableScan = 0;
  WaitForEmptyTransport();
}

// The pending configuration reloaded; a reload refused is tried again.
void Reload() {
  g_bConfigReloadPending = false;
  if (funcRK200Update(0x102) < 0) g_bConfigReloadPending = true;
}

// One call of funcGetImage: its outputs and what its steps share.
struct CaptureCall {
  const char* frontFile;
  const char* rearFile;
  ScanImageBuffer* front;
  ScanImageBuffer* rear;
  int* frontSize;
  int* rearSize;
  char* codeLine;
  int* codeLineLength;
  int format;

  bool ze30 = false;
  // The document handed over parts before the call: it is this call's.
  bool taken = false;
  // The device scans the document with image settings a change made since
  // has not reached (it took the document before, or refused the reload).
  bool previousSettings = false;
  // The device's configuration is to be loaded again before the next
  // document.
  bool reloadNext = false;
  // The job's parts, those the device's loaded settings give, and those
  // of both.
  int job = 0, expected = 0, wanted = 0;
  // The status words last read.
  win::DWORD status = 0, errors = 0;
  // The wait's start, and what its deadline adds to "Image Wait".
  win::DWORD begin = 0, extra = 0;
  bool earlyMade = false;
  // The parts collected and the statuses of their retrieval; the
  // document's own status.
  int collected = 0;
  int frontStatus = 0, rearStatus = 0, micrStatus = 0;
  int dwReturn = 0;
};

// Before anything of the document: the ZE30's status in scan mode 1, the
// callback slots armed again, the posted status cleared.
void StartCall(CaptureCall& c) {
  RK200Session& s = S();
  if (c.ze30 && funcGetParam(kParamScanMode) == 1) {
    Read(&c.status, &c.errors);
    funcTrace("*****START CHECKING STATUS status = %lx, %lx, %d", static_cast<unsigned long>(c.status),
              static_cast<unsigned long>(c.errors), s.iEnableScan);
  }
  funcCallBackRearm();
  s.iScannerStatus = 0;
  s.iEnableOK = 1;
}

// The new settings reach the device before it takes the next document:
// scanning goes off first (a document waiting at the input stays there),
// then the device gets them once the track is free. A document it took
// before, with the settings it has, has handed over its parts by then: it
// is this call's, and the reload waits until it is done.
void ReloadBeforeTheDocument(CaptureCall& c) {
  RK200Session& s = S();
  if (!g_bConfigReloadPending) return;
  const win::BOOL ok = funcRK200ReadStatusWait(&c.status, &c.errors);
  funcTrace("UC RK2GetStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x", ok, c.status, c.errors);
  if (!Ok(ok)) s.iEnableOK = 0;
  StopAndEmptyTheTrack();
  if ((s.iDocumentStatus & kDocParts) == 0) Reload();
}

// The disable model 220 deferred, then the full status check: 0 with the
// scan marked in progress, or the status that ends the call.
int CheckDevice() {
  RK200Session& s = S();
  funcTrace("funcGetImage#1:");
  // A double feed seen for an earlier document that ended early is not
  // this document's.
  s.DFStatus = 0;

  funcTrace("funcGetImage#3:  Before funcGetStatus1");
  if (s.iErrorOutStanding != 0) {
    s.iErrorOutStanding = 0;
    s.iEnableScan = 0;
    s.iEnableOK = 0;
    if (const int r = funcRK200DisableDevice(); r != 0) return r;
    win::Sleep(1);
  }
  const int ready = funcGetStatus(s.dwDeviceID);
  funcTrace("funcGetImage#4:  Before funcGetStatus2");
  if (ready < 0) return ready;
  s.iScanInProgress = 1;
  return 0;
}

// Scanning enabled, unless it is or the document is already on its way
// (the device is not armed again before it is done: it would take the
// next one, and the device's images go with it). Model 440 first waits
// for a document held at its input. 0, or the status that ends the call.
int ArmDevice(CaptureCall& c) {
  RK200Session& s = S();
  if (s.iEnableScan != 0 || c.taken) return 0;
  if (g_iScannerModel == kModelRK440) {
    for (int i = 1; i <= 5; ++i) {
      const win::BOOL ok = Read(&c.status, &c.errors);
      funcTrace("InterLock(%d) RK2GetStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x", i, ok, c.status,
                c.errors);
      if ((c.status & kRK200Interlock) == 0 || (c.status & kRK200DocAvailable) == 0) break;
      if (i == 5) {
        s.iScanInProgress = 0;
        return kStatusResetScanner;
      }
      win::Sleep(100);
    }
  }
  funcTrace("RK2EnableScan");
  s.iEnableOK = 1;
  s.iDocumentStatus = 0;
  const int r = funcRK200EnableScanning();
  if (r != 0) s.iScanInProgress = 0;
  return r;
}

// The wait for the parts: while the expected bits are not all in the
// document status, before the deadline, and while no error is posted. The
// code line is announced once it is there; batch scanning may issue its
// second early scan. A status event that comes late is taken afterwards.
void WaitForParts(CaptureCall& c) {
  RK200Session& s = S();
  funcTrace("funcGetImage#1: Scan Enabled");
  // The device hands over what the settings it has loaded give, and the
  // wait is for those: a document it took before the job's own settings
  // reached it comes whole, and brings the parts of the job it has.
  c.expected = funcRK200DeviceFormat(c.job);
  c.wanted = c.job & c.expected;

  // The wait's deadline as an offset from its start (wrap-safe).
  c.begin = win::GetTickCount();
  c.extra = funcRK200AvailableWait();
  funcTraceDetail("1dwClockBeginTime = %ld, CurrentTime = %ld, iDocumentStatus = %d, iDocumentFormat = %d, "
                  "iScannerStatus = %d",
                  static_cast<long>(c.begin + c.extra), static_cast<long>(c.begin), s.iDocumentStatus, c.expected,
                  s.iScannerStatus);
  funcTraceDetail("funcGetImage#1: Starting");
  c.extra += funcRK200BatchWait();

  bool firstTransport = true, vbmicrPending = true;
  while (funcRK200AwaitingParts(c.expected, c.begin, c.extra)) {
    if ((s.iDocumentStatus & c.expected) != c.expected) funcPumpMessages();
    win::Sleep(1);
    if (firstTransport && (s.iDocumentStatus & kDocInTransport)) {
      firstTransport = false;
      if (g_iScannerModel != kModelRK440) c.extra += kTransportWait;
    }
    if (vbmicrPending && (s.iDocumentStatus & kDocCodeline)) {
      vbmicrPending = false;
      funcCallBackVBMICR();
    }
    if (EarlyScanWanted(c.earlyMade) && win::GetTickCount() - c.begin > kEarlyScanAfter)
      c.earlyMade = TryEarlyScan("RK2EnableEarlyScan 2");
  }
  // A document that handed over its parts before the call came with no
  // wait at all; its code line is announced all the same.
  if (vbmicrPending && (s.iDocumentStatus & kDocCodeline)) funcCallBackVBMICR();
  // The status event of a double feed or a jam may come after the parts:
  // the error word is taken once more, as that event would take it.
  if (s.iScannerStatus >= 0 && Ok(Read(&c.status, &c.errors)) && c.errors != 0)
    funcRK200TakeErrors(c.status, c.errors);
  funcTrace("iDocumentStatus = %d, iDocumentFormat = %d, iScannerStatus = %d", s.iDocumentStatus, c.expected,
            s.iScannerStatus);
  funcTrace("dwClockBeginTime = %ld, Wait time = %ld, End Time = %ld", static_cast<long>(c.begin),
            static_cast<long>(c.extra + funcImageWait()), static_cast<long>(win::GetTickCount()));

  if (On(kParamUsb1)) {
    Read(&c.status, &c.errors);
    if (c.status & kRK200InTransport) {
      const win::DWORD start = win::GetTickCount();
      while ((s.iDocumentStatus & c.expected) != c.expected && win::GetTickCount() - start < kUSB1Wait)
        win::Sleep(1);
    }
  }

  funcTrace("2dwClockEndTime   = %ld, CurrentTime = %ld, iDocumentStatus = %d, iDocumentFormat = %d, "
            "iScannerStatus = %d",
            static_cast<long>(c.begin + c.extra + funcImageWait()), static_cast<long>(win::GetTickCount()),
            s.iDocumentStatus, c.expected, s.iScannerStatus);
  *c.codeLineLength = 0;
}

// The parts the job asked for that arrived: the code line, the front image
// (which may correct the code line through the optical check) and the rear
// image. Missing parts with no error posted: the device's status, else an
// empty feeder; on model 440 a held or jammed document.
void CollectParts(CaptureCall& c) {
  RK200Session& s = S();
  funcTrace("funcGetImage#9: Get MICR");
  if ((c.wanted & kDocCodeline) && (s.iDocumentStatus & kDocCodeline)) {
    c.micrStatus = funcRK200CopyMICR(c.codeLine, kCaptureCodeLineChars + 1);
    *c.codeLineLength = static_cast<int>(std::strlen(c.codeLine));
    c.collected |= kDocCodeline;
  }
  funcTrace("funcGetImage#A: Get Front");
  if ((c.wanted & kDocFront) && (s.iDocumentStatus & kDocFront)) {
    c.frontStatus = funcRK200GetFrontImage(c.frontFile, c.front, c.frontSize, c.format, c.codeLine);
    *c.codeLineLength = static_cast<int>(::strnlen(c.codeLine, kCaptureCodeLineChars));
    c.collected |= kDocFront;
  }
  funcTrace("funcGetImage#B: Get Back");
  if ((c.wanted & kDocRear) && (s.iDocumentStatus & kDocRear)) {
    c.rearStatus = funcRK200GetBackImage(c.rearFile, c.rear, c.rearSize, c.format);
    c.collected |= kDocRear;
  }

  if (c.collected != c.wanted && s.iScannerStatus >= 0) {
    funcTrace("iLocalDocumentFormat %d, iDocumentFormat %d, iScannerStatus %d", c.collected, c.wanted,
              s.iScannerStatus);
    funcTrace("NO Cheques -- timeout");
    const int r = funcGetStatus(s.dwDeviceID);
    // A document that handed over parts was fed: it is handed out as far
    // as it came, never as an empty feeder. The device gave less than the
    // configuration it was given asks (it may have taken another one):
    // that is loaded again before the next document.
    if (r < 0) {
      c.dwReturn = r;
    } else if (c.collected != 0) {
      c.dwReturn = kStatusPreviousJob;
      c.reloadNext = true;
    } else {
      c.dwReturn = kStatusFeederEmpty;
    }
    if (g_iScannerModel == kModelRK440) {
      const win::BOOL ok = Read(&c.status, &c.errors);
      funcTrace("Timeout? Interlock RK2GetStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x", ok, c.status,
                c.errors);
      if ((c.status & kRK200Interlock) && (c.status & kRK200DocAvailable)) c.dwReturn = kStatusResetScanner;
      if (c.status & kRK200PhotoJam) c.dwReturn = kStatusJam;
    }
  }
}

// Batch scanning keeps the feeder going: the fast early scan, and the
// early scans' bookkeeping once the document came whole.
void KeepBatchFlowing(CaptureCall& c) {
  RK200Session& s = S();
  if (s.iEnableOK != 0 && s.iEnableScan != 0 && On(kParamScanBatch) && s.iFastFeed != 0 && s.DFStatus == 0 &&
      s.iEarlyScansIssued - s.iEarlyScansUsed < 1) {
    Read(&c.status, &c.errors);
    funcTrace("IStream iEnableOK %d, iEnableScan %d, SCANBATCH %d, Fast %d, DFStatus %d", s.iEnableOK,
              s.iEnableScan, funcGetParam(kParamScanBatch), s.iFastFeed, s.DFStatus);
    funcTrace("RDY %x, iScanDif %d, Photo %x", c.status & kRK200ReadyForNext,
              s.iEarlyScansIssued - s.iEarlyScansUsed, c.status & kRK200DocAvailable);
    if ((c.status & kRK200ReadyForNext) && (c.status & kRK200DocAvailable)) EarlyScan("RK2EnableEarlyScan");
  }

  s.iBatchCheckAvailable = 0;
  if (c.collected == c.wanted) {
    if (s.iEarlyScansIssued > s.iEarlyScansUsed) {
      ++s.iEarlyScansUsed;
      Read(&c.status, &c.errors);
      if ((c.status & (kRK200DocAvailable | kRK200InTrack)) ||
          ((c.status & kRK200InTransport) && ModelIn(kTransportBatchModels)))
        ++s.iBatchCheckAvailable;
      funcTrace("ScanEarly3 Status %08x, Error %08x, Check Available %d", c.status, c.errors,
                s.iBatchCheckAvailable);
    } else {
      funcRK200ResetEarlyScans();
      funcRK200EarlyScanPrint();
    }
  }
  funcTrace("funcGetImage#C: Done");
}

// After the parts: a reload the job itself still needs, the rest of a
// document whose call an error ended, the session's marks, the posted
// status, the code-line tests, and the device left as the settings want.
void EndDocument(CaptureCall& c) {
  RK200Session& s = S();
  // A reload the job itself still needs is made on every model, before
  // the device can take the next document.
  if (g_bConfigReloadPending && ((!On(kParamForceEject) && !c.ze30) || c.expected != c.job)) {
    StopAndEmptyTheTrack();
    Reload();
  }

  // A device error ended the call while its document goes on through the
  // track: the rest of its events come now, not into the next call.
  if (s.iScannerStatus < 0 && (s.iDocumentStatus & c.expected) != c.expected) WaitForEmptyTransport();
  s.iDocumentStatus = 0;
  s.iScanInProgress = 0;
  s.iErrorOutStanding = 0;
  if (s.iScannerStatus < 0) {
    funcTrace("Setting dwReturn %d with iScannerStatus", s.iScannerStatus);
    c.dwReturn = s.iScannerStatus;
  }
  if (g_iSpeedSetting == 35) win::Sleep(300);

  if (c.dwReturn >= 0 && funcGetParam(kParamMicrParseErrorTest) == 1 &&
      (Count(c.codeLine, ':') > 2 || Count(c.codeLine, ';') > 2))
    c.dwReturn = kStatusMicrParse;

  if (c.ze30 && c.dwReturn == 0) c.dwReturn = ZE30LateJam();

  c.dwReturn = LeaveDevice(c.dwReturn);
  funcRK200ForgetDocument();
}

// The call's result, the first that applies: an event's failed retrieval,
// a part's retrieval, the document's status, a posted error; else success,
// where models 240 and 440 in batch scanning arm the next document at
// once. A job asking parts the device was not set to give, or a document
// scanned with image settings changed since, answers -235.
int Result(CaptureCall& c) {
  RK200Session& s = S();
  if (s.iErrorStatus != 0) {
    const int r = s.iErrorStatus;
    s.iErrorStatus = 0;
    funcTrace("1iErrorStatus = %d", r);
    funcRK200ResetEarlyScans();
    return r;
  }
  if (c.frontStatus != 0 || c.rearStatus != 0 || c.micrStatus != 0) {
    if (c.frontStatus != 0)
      funcTrace("1iStatusFront = %d", c.frontStatus);
    else if (c.rearStatus != 0)
      funcTrace("1iStatusBack = %d", c.rearStatus);
    else
      funcTrace("1iStatusMICR = %d", c.micrStatus);
    funcRK200ResetEarlyScans();
    return c.frontStatus != 0 ? c.frontStatus : c.rearStatus != 0 ? c.rearStatus : c.micrStatus;
  }
  if (c.dwReturn != 0) {
    funcTrace("19dwReturn = %ld", static_cast<long>(c.dwReturn));
    funcRK200ResetEarlyScans();
    if (c.dwReturn == kStatusDoubleFeed && funcMICRMethodIsYD()) FillDecodeResult();
    return c.dwReturn;
  }
  if (s.iScannerStatus < 0) {
    funcTrace("1.1dwReturn = %ld", static_cast<long>(s.iScannerStatus));
    funcRK200ResetEarlyScans();
    return s.iScannerStatus;
  }
  if (funcMICRMethodIsYD()) FillDecodeResult();
  if (ModelIn(kEarlyNextScanModels) && On(kParamScanBatch) && funcGetParam(kParamFrankerMode) == 0 &&
      funcGetParam(kParamSorter) == 0) {
    funcTrace("Enabled RK240/RK440 Early Next Scan");
    s.iEnableOK = 1;
    s.iDocumentStatus = 0;
    s.iEnableScan = 1;
    RK2EnableScan(s.dwDeviceID);
    if ((c.status & kRK200ReadyForNext) && (c.status & kRK200DocAvailable) &&
        s.iEarlyScansIssued - s.iEarlyScansUsed < 1)
      EarlyScan("RK2EnableEarlyScan 1");
  }
  funcTrace("funcGetImage#E Returning");
  // Parts the job asked for that the device was not set to give, or
  // images made with settings the caller has changed since.
  if ((c.job & ~c.expected) || c.previousSettings) {
    funcTrace("iDocumentFormat %d, device format %d", c.job, c.expected);
    return kStatusPreviousJob;
  }
  return 0;
}

}  // namespace

int funcGetImage(int job, const char* frontFile, const char* rearFile, ScanImageBuffer* front, ScanImageBuffer* rear,
                 int* frontSize, int* rearSize, char* codeLine, int* codeLineLength, int format) {
  RK200Session& s = S();
  char scratch[kCaptureCodeLineChars + 1] = "";
  int lengthScratch = 0;
  CaptureCall c{frontFile,
                rearFile,
                front,
                rear,
                frontSize,
                rearSize,
                codeLine != nullptr ? codeLine : scratch,
                codeLineLength != nullptr ? codeLineLength : &lengthScratch,
                format};
  c.ze30 = g_iScannerModel == kModelZE30;
  c.job = funcRK200RequestFormat(job);

  // A scan started from a message handler while this one waits is refused
  // before it touches the running scan's state or the device.
  if (s.iScanInProgress != 0) {
    funcTrace("funcGetImage#1:");
    funcTrace("funcGetImage#2:");
    return kStatusFeederEmpty;
  }

  StartCall(c);
  if (c.ze30) {
    bool goOn = false;
    const int r = ZE30PreChecks(&goOn);
    if (!goOn) return r;
  }
  ReloadBeforeTheDocument(c);
  c.taken = (s.iDocumentStatus & kDocParts) != 0;
  c.previousSettings = !funcRK200LoadedImageSettingsCurrent();
  if (const int r = CheckDevice(); r < 0) return r;
  if (const int r = ArmDevice(c); r < 0) return r;

  WaitForParts(c);
  if (s.iEnableScan == 0 && !c.taken) {
    s.iScanInProgress = 0;
    funcTrace("NO Cheques -- iEnableScan Zero");
    funcRK200ForgetDocument();
    return kStatusFeederEmpty;
  }
  if (EarlyScanWanted(c.earlyMade)) c.earlyMade = TryEarlyScan("RK2EnableEarlyScan 3");

  CollectParts(c);
  KeepBatchFlowing(c);
  if (ModelIn(kDoubleFeedReviewModels) && s.DFStatus == kStatusDoubleFeed)
    c.dwReturn = ConfirmDoubleFeed(c.codeLine);
  s.DFStatus = 0;
  EndDocument(c);
  // Scanning goes off as well: an armed scanner would take the next cheque
  // with the configuration that came short.
  if (c.reloadNext) funcRK200HoldForReload();
  return Result(c);
}
