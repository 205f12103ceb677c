// The control panel and the scan loop: continuous scanning by the panel
// posting itself the scan-next command after each document.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/include/quorapi.h"
#include "app/tarnwell.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/system.h"

namespace {

// A scan without a document for this long is waiting for the feeder: a
// document takes about a second, several on a slow machine.
constexpr win::DWORD kNoDocumentNoticeMs = 5000;

void ShowItemNumber(win::HWND panel) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", App().itemNumber);
  win::SetDlgItemTextA(panel, IDC_NUMBER, text);
}

void SaveItemNumber() {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", App().itemNumber);
  win::WriteProfileStringA(kProfileSection, "ItemNumber", text);
}

void StartRun(win::HWND panel) {
  AppState& a = App();
  a.rateStart = win::GetTickCount();
  a.rateCount = 0;
  a.firstOfRun = 1;
  win::SetDlgItemTextA(panel, IDC_RATE, "");
  win::SetDlgItemTextA(panel, IDC_RATELABEL, "");
}

// The demonstration run without a person ends when its run ends.
void RunEnded() {
  AppState& a = App();
  if (a.reporter) a.reporter->RunEnded();
  if (a.autoRun || a.closePending) win::PostMessageA(a.mainWindow, win::WM_CLOSE, 0, 0);
}

void ScanNext(win::HWND panel) {
  AppState& a = App();
  if (a.busy) return;   // a scan in progress: it decides what comes next
  a.busy = 1;
  int r = ScanOneDocument(panel);
  bool next = false;
  if (r != 0) {
    // Ours: an unattended run that stops on a failure, not on the feeder
    // running empty after a document, ends the program with its own code.
    if (a.autoRun && !(r == QUOR_STATUS_FEEDER_EMPTY && !a.firstOfRun)) a.exitCode = kExitRunFailed;
    a.scanning = 0;
    win::SetDlgItemTextA(panel, IDC_SCAN, "Scan");
    ShowItemNumber(panel);
    SaveItemNumber();
  } else {
    next = a.scanning || QUORGetParam(QUOR_PARAM_SCAN_BATCH) != 0 ||
           (a.family == kFamilyRK440 && QUORGetParam(QUOR_PARAM_DOCUMENT_STATUS) != 0);
    a.rateCount += 1;
    if (a.firstOfRun) {
      a.rateCount = 0;
      a.firstOfRun = 0;
      a.rateStart = win::GetTickCount();
    }
    if (QUORGetParam(QUOR_PARAM_SORTER) == 1) RK400SetPocket(a.rateCount % 8 == 7 ? 1 : 0);
    if (a.rateCount >= 5) {
      win::DWORD elapsed = win::GetTickCount() - a.rateStart;
      if (elapsed > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%ld per min.",
                      static_cast<long>((static_cast<unsigned long long>(a.rateCount) * 60000u) / elapsed));
        win::SetDlgItemTextA(panel, IDC_RATE, text);
      }
      // The start of the run cleared the label with the rate.
      win::SetDlgItemTextA(panel, IDC_RATELABEL, "Scan Rate");
    }
  }
  // Messages that came during the scan are handled now; a scan command
  // among them finds the panel still busy and is dropped.
  PumpMessages();
  a.busy = 0;
  if (a.closePending) next = false;
  if (next) {
    win::PostMessageA(panel, win::WM_COMMAND, IDC_NEXT, 0);
    return;
  }
  if (!a.scanning) RunEnded();
}

// The endorsement of the next document, before its scan: 0 when it is
// printed (or none is asked for), else the failure's status. A failure
// leaves the printer off, so that the device does not print the data it
// still holds from an earlier document on this one.
int Endorse() {
  AppState& a = App();
  if (a.endorsementMode == 0 || QUORGetParam(QUOR_PARAM_SCAN_BATCH) != 0) return 0;
  std::string text = FormatEndorsement(a.endorsementText, a.itemNumber);
  int r = 0;
  if (a.endorsementMode == 2) {
    int type = QUORGetScannerType();
    r = CheckEndorsementStart(type, 600);
    if (r >= 0) r = CheckEndorsementText(type, 16, 0, 1, 1, 0, "Arial", text.c_str());
    if (r >= 0) r = CheckEndorsementEnd(type, "Tarnwell.BMP");
  }
  if (r >= 0) {
    QUORSetParam(QUOR_PARAM_INK_JET, 1);
    r = a.endorsementMode == 2 ? funcRK400SetPrint(QUOR_PARAM_LOGO_FILE, a.printOffset, "Tarnwell.BMP")
                               : funcRK400SetPrint(QUOR_PARAM_PRINT_STRING, a.printOffset, text.c_str());
  }
  if (r >= 0) return 0;
  QUORSetParam(QUOR_PARAM_INK_JET, 0);
  return r;
}

// A failed scan in the title, with the last display result when the code
// has no text.
void ShowScanFailure(int status) {
  char title[256];
  const char* t = AppStatusTextOf(status);
  if (t) std::snprintf(title, sizeof title, "(%4d)  %s", status, t);
  else std::snprintf(title, sizeof title, "Scanner Status %d, Other Status %d", status, App().lastDisplayResult);
  SetStatusTitle(title);
}

void ShowEndorsementFailure(int status) {
  char title[128];
  std::snprintf(title, sizeof title, "Endorsement (%d)", status);
  SetStatusTitle(title);
}

}  // namespace

int ScanOneDocument(win::HWND panel) {
  AppState& a = App();
  // Ours: a number whose images are there already is taken (a run that
  // ended before it could keep its next number made them): the document
  // gets the next free one, and nothing is written over.
  const long item = FreeItemNumber(a.itemNumber, a.imageFormat);
  if (item < 0) {
    a.lastDisplayResult = 0;
    ShowScanFailure(QUOR_STATUS_BAD_FILE_NAME);
    return QUOR_STATUS_BAD_FILE_NAME;
  }
  if (item != a.itemNumber) {
    a.itemNumber = item;
    ShowItemNumber(panel);
  }
  // A failed endorsement prints nothing on this document; the title tells
  // why once the document is scanned.
  const int endorsed = Endorse();
  if (endorsed < 0) ShowEndorsementFailure(endorsed);
  int gray = 0;
  switch (a.imageFormat) {
    case 2: case 3: case 6: gray = 4; break;
    case 4: case 5: gray = 3; break;
    default: break;
  }
  const bool best = a.imageFormat == 7 || a.imageFormat == 8;
  ImageFileNames(a.itemNumber, a.imageFormat, a.frontFile, sizeof a.frontFile, a.rearFile, sizeof a.rearFile);
  a.codeLine[0] = 0;
  // Ours: an unattended run says so when a scan has had no document for a
  // while: an RK200-family scanner waits for its feeder then, up to "Image
  // Wait" (the RK400 family answers an empty feeder at once). The notice
  // runs inside the library's wait, as device events do.
  plat::EventId notice = 0;
  if (a.reporter && a.autoRun && IsRK200Family(a.family)) {
    const int wait = QUORGetParam(QUOR_PARAM_IMAGE_WAIT);
    notice = plat::ScheduleEvent(kNoDocumentNoticeMs, [wait] {
      if (App().reporter) App().reporter->WaitingForDocuments(static_cast<int>(kNoDocumentNoticeMs), wait);
    });
  }
  int r;
  if (best) {
    int x = 0;
    r = ZRNScan(a.frontFile, nullptr, a.rearFile, nullptr, a.codeLine, &x, &x, nullptr);
  } else if (gray) {
    r = RIVUZadaGray(7, a.frontFile, a.frontSizeText, a.rearFile, a.rearSizeText, a.codeLine, a.codeLineLengthText,
                     gray);
  } else {
    r = RIVUZada(7, a.frontFile, a.frontSizeText, a.rearFile, a.rearSizeText, a.codeLine, a.codeLineLengthText);
  }
  if (r >= 0 && QUORGetParam(QUOR_PARAM_FRANKER_MODE) == 3) {
    int f = ZRNFrankDocument(a.itemNumber % 4 == 3 ? 1 : 0, 0, 0);
    if (f < 0) {
      char text[64];
      std::snprintf(text, sizeof text, "Frank Error %d", f);
      win::MessageBoxA(nullptr, text, text, win::MB_OK);
    }
  }
  if (r >= 0 && a.sortEnabled == 1 && a.family != kFamilyRK440) RK400SetPocket(a.itemNumber % 8 == 7 ? 1 : 0);
  a.lastDisplayResult = 0;
  if (r >= 0 && a.displayEvery > 0 && a.itemNumber % a.displayEvery == 0) {
    a.lastDisplayResult = QUORSetImageMultPage(a.frontFile, 1, 1);
    if (a.showRear) a.lastDisplayResult = QUORSetImageMultPage(a.rearFile, 1, 2);
  }
  if (notice) plat::CancelEvent(notice);
  if (a.reporter && !(r == QUOR_STATUS_FEEDER_EMPTY && !a.firstOfRun))
    a.reporter->Document(a.itemNumber, a.frontFile, a.rearFile, a.codeLine, r);
  if (r < 0) {
    if (!a.firstOfRun && r == QUOR_STATUS_FEEDER_EMPTY) return r;
    ShowScanFailure(r);
    return r;
  }
  a.itemNumber += 1;
  ShowItemNumber(panel);
  if (a.micrMode == 3) {
    if (endorsed >= 0) SetStatusTitle(kMainClass);
  } else {
    if (endorsed >= 0) {
      char title[320];
      std::snprintf(title, sizeof title, "MICR Code Line -> %s", a.codeLine);
      SetStatusTitle(title);
    }
    AppendCodeLine(a.frontFile, a.codeLine);
  }
  // Ours: the next number is kept after every document, once its code line
  // is in the file, so that a run that is killed leaves the number of its
  // next document behind.
  SaveItemNumber();
  return 0;
}

win::LONG_PTR MainPanelDlgProc(win::HWND panel, win::UINT msg, win::WPARAM wParam, win::LPARAM) {
  AppState& a = App();
  if (msg == win::WM_INITDIALOG) {
    a.panel = panel;
    ShowItemNumber(panel);
    a.scanning = 0;
    a.busy = 0;
    return win::TRUE;
  }
  if (msg != win::WM_COMMAND) return win::FALSE;
  switch (win::LOWORD(wParam)) {
    case IDC_SCAN:
      if (a.scanning) {
        if (QUORGetParam(QUOR_PARAM_SCAN_BATCH) == 1) QUORSetParam(QUOR_PARAM_SCAN_BATCH, 0);
        a.scanning = 0;
        win::SetDlgItemTextA(panel, IDC_SCAN, "Scan");
      } else if (!a.busy && !a.initialising) {
        QUORSetParam(QUOR_PARAM_SCAN_BATCH, 1);
        SetStatusTitle("Scanning Started....");
        char text[33] = "";
        win::GetDlgItemTextA(panel, IDC_NUMBER, text, sizeof text);
        a.itemNumber = ItemNumberOf(text);
        ShowItemNumber(panel);
        SaveItemNumber();
        win::SetDlgItemTextA(panel, IDC_SCAN, "Quit");
        a.scanning = 1;
        win::PostMessageA(panel, win::WM_COMMAND, IDC_NEXT, 0);
        StartRun(panel);
      }
      return win::TRUE;
    case IDC_SCAN1:
      if (a.busy || a.initialising) return win::TRUE;
      SetStatusTitle("Scanning Started....");
      StartRun(panel);
      QUORSetParam(QUOR_PARAM_SCAN_BATCH, 0);
      ScanNext(panel);
      return win::TRUE;
    case IDC_NEXT:
      ScanNext(panel);
      return win::TRUE;
    case IDC_EJECT: {
      if (a.busy) return win::TRUE;
      int r = QUOREjectDocument();
      if (r != 0) ShowStatusError(r, "Error Ejecting Document");
      else SetStatusTitle("Document Ejected -- Waiting to Scan");
      int s = QuorStatus();
      if (s < 0) {
        ShowStatusError(s, "Error Ejecting Document -- 2");
        SetStatusTitle("Document Ejected -- Failed");
      } else if (s == 1) {
        SetStatusTitle("Waiting for scanning");
      } else {
        SetStatusTitle("Waiting for documents");
      }
      return win::TRUE;
    }
    case IDC_EXIT:
      if (!a.scanning) win::PostMessageA(a.mainWindow, win::WM_CLOSE, 0, 0);
      return win::TRUE;
    case IDC_SETUP:
      if (!a.scanning) win::PostMessageA(a.mainWindow, win::WM_COMMAND, IDM_SETUP, 0);
      return win::TRUE;
    default:
      return win::FALSE;
  }
}

int RK200_MICRCallBack(std::uint32_t) {
  char buffer[100];
  funcRK200GetMICR(buffer, sizeof buffer);
  win::OutputDebugStringA("RK200_MICRCallBack");
  win::PostMessageA(App().panel, win::WM_COMMAND, IDC_SCAN1, 0);
  return 0;
}

int SortCallBack(std::uint32_t) {
  char buffer[100];
  funcRK200GetMICR(buffer, sizeof buffer);
  if (QUORGetParam(QUOR_PARAM_SORTER) == 1) RK400SetPocket(App().itemNumber % 4 == 1 ? 1 : 0);
  return 0;
}
