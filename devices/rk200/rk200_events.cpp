// RK200 device events: the status change, the decoded code line and the
// two images, written into the session that the waits poll.
#include "devices/rk200/rk200_events.h"

#include <cstring>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "devices/rk200/rk200_bits.h"
#include "devices/rk200/rk200_callbacks.h"
#include "devices/rk200/rk200_device.h"
#include "devices/rk200/rk200_print.h"
#include "devices/rk200/rk200_session.h"
#include "devices/rk200/rk200_status.h"
#include "micr/micr_format.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/system.h"

namespace {

using rk200::S;
using rk200::Ok;
using rk200::ModelIn;
using rk200::Read;
using rk200::ClearErrorsTwice;

// Takes the device's events and records them in the session for the waits to poll. Status events
// go through funcRK200TakeErrors first, and only an error word that maps to nothing lets the next
// early scan be issued. The code-line and image events store their data before they set their bit
// in iDocumentStatus, so a poll that sees the bit finds the data in place. Failed hand-overs
// travel separately, in iErrorStatus.
constexpr win::DWORD kBeepAfter = 200;

}  // namespace

bool funcRK200TakeErrors(win::DWORD status, win::DWORD errors) {
  RK200Session& s = S();
  if (ModelIn(kDoubleFeedReviewModels) && errors != 0) {
    // The order decides the mark: a jam under forced eject is posted as scanner status, a double
    // feed that is kept sets DFStatus, and everything else is cleared on the device and marked as
    // a jam.
    if (funcGetParam(kParamForceEject) != 0 && (errors & kRK200ErrJam) && ModelIn(kForceEjectModels)) {
      s.iScannerStatus = kStatusJam;
    } else if (funcRK200DoubleFeedKept(errors)) {
      funcTrace("DF5: bR = %5d, ST = %5d, SF = %x, EF = %x = DF", 1, g_iScannerModel, status, errors);
      s.DFStatus = kStatusDoubleFeed;
    } else {
      funcTrace("RK2ClearErrors 1");
      funcRK200SleepBlinkTime(true);
      ClearErrorsTwice();
      s.DFStatus = kStatusJam;
    }
  }
  // Maps the caller's copy of the word, so the clears above don't change the outcome.
  const int code = funcRK200MapErrors(errors);
  if (code == 0) return false;
  s.iScannerStatus = code;
  g_bConfigReloadPending = true;
  return true;
}

void cbStatusChange(std::uintptr_t value1, std::uintptr_t value2) {
  RK200Session& s = S();
  funcTraceDetail("Start cbStatusChange(%d,%d)", static_cast<int>(value1), static_cast<int>(value2));
  win::DWORD status = 0, errors = 0;
  const win::BOOL ok = Read(&status, &errors);
  // Only set here; the image events reset it once an image has arrived.
  if (status & kRK200InTrack) s.iDocumentInTrack = 1;
  funcTrace("RK2GetStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x", ok, status, errors);

  // Read leaves both words zero on failure, so the steps below still run and see an empty feeder,
  // transport and pocket.
  if (!Ok(ok)) {
    g_bConfigReloadPending = true;
  } else if (!funcRK200TakeErrors(status, errors)) {
    if (status & kRK200Halted) s.iEnableOK = 0;
    // Allows one unused early scan at a time. Issued 4 and used 4 give 0, so one is issued; 5 and
    // 4 give 1, which blocks the next until the used count catches up.
    if (s.iEnableOK != 0 && s.iEnableScan != 0 && funcGetParam(kParamScanBatch) != 0 && s.iFastFeed != 0 &&
        s.DFStatus == 0 && (status & kRK200ReadyForNext) && (status & kRK200DocAvailable) &&
        (status & kRK200EarlyBlocked) == 0 && s.iEarlyScansIssued - s.iEarlyScansUsed < 1) {
      funcTrace("RK2EnableEarlyScan STChg");
      funcRK200EarlyScanPrint();
      // Counted before the device call, so a status event arriving during that call would find the
      // place taken.
      ++s.iEarlyScansIssued;
      RK2EnableEarlyScan(s.dwDeviceID);
    }
  }

  if (status & kRK200InTransport) s.iDocumentStatus |= kDocInTransport;

  if (funcGetParam(kParamInputFeederBeep) != 0) {
    const win::DWORD now = win::GetTickCount();
    // The tick holds when the feeder was first seen empty, and 0 means it is not empty. Empty at
    // 5000 and a document at 5150 gives 150 ms and no beep; a document at 5300 gives 300 ms, over
    // kBeepAfter, and beeps.
    if ((status & kRK200DocAvailable) == 0) {
      if (s.dwFeederTick == 0) s.dwFeederTick = now;
    } else if (s.dwFeederTick != 0) {
      // The tick starts at 1, so the first document seen beeps too.
      if (now - s.dwFeederTick > kBeepAfter) win::MessageBeep(1);
      s.dwFeederTick = 0;
    }
  }

  if (status & kRK200InPocket) {
    // Repeated events with the same document keep the first time, from which funcZRNSetPocket
    // measures its gap.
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
  // The code-line bit stays unset here; the failure shows only through iErrorStatus and the
  // emptied text.
  if (text == nullptr) {
    s.RK200CodeLine[0] = '\0';
    s.iErrorStatus = funcRK200LastError();
    return;
  }
  // A longer line is cut to leave room for the terminator.
  std::size_t n = ::strnlen(text, sizeof s.RK200CodeLine - 1);
  std::memcpy(s.RK200CodeLine, text, n);
  s.RK200CodeLine[n] = '\0';
  funcTraceDetail("Done with MICR Pointer");
  funcFormatMICR(s.RK200CodeLine, sizeof s.RK200CodeLine,
                 {funcGetParam(kParamMicrFormat), funcGetParamString(kParamMicrMethod)});
  // Set after formatting, so a waiting scan doesn't pick up the raw text, and before the callback,
  // which finds the part marked as arrived.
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
  // Set for a null image too: the part counts as arrived, and iErrorStatus carries the failure.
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
  // As with the front image, the bit is set whether or not the pointer is null.
  s.iDocumentStatus |= kDocRear;
  funcTraceDetail("cbBackImage End");
}
