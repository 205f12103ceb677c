// The modal dialogs: set-up, the three information boxes and cleaning;
// and the waiting dialog shown while the library starts.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "api/include/quorapi.h"
#include "app/tarnwell.h"
#include "platform/profile.h"
#include "platform/system.h"

namespace {

// Runs Tarnwell's dialogs as window procedures that fill their controls on opening and then answer
// commands. The set-up dialog edits the shared AppState in place: SetupClick changes it,
// SetupShowAll redraws the controls from it and Threshold follows the scroll bars. Sorter, franker
// and double-feed choices reach the library at the click, while image, font, resolution, threshold
// and endorsement choices wait for SetupOk. The information boxes share InfoBox and differ in the
// function that fills their five lines.
void Check(win::HWND d, int id, bool on) { win::CheckDlgButton(d, id, on ? win::BST_CHECKED : win::BST_UNCHECKED); }

// One of the set-up dialog's choices of several buttons: the one at
// `chosen`, of the ids in order.
void SetupShowChoices(win::HWND d, std::initializer_list<int> ids, int chosen) {
  // Counts the ids from 0: chosen 2 of {IDC_CMC7, IDC_E13B, IDC_AUTOMICR, IDC_NOMICR} checks
  // IDC_AUTOMICR and clears the other three. A number that matches no position clears them all.
  int i = 0;
  for (int id : ids) Check(d, id, chosen == i++);
}

// Refreshes the set-up dialog from AppState and the parameters, on opening
// and after every handled click: the buttons of every choice (what a
// separate SetupShowChoices would refresh), the scroll bars and their
// values.
void SetupShowAll(win::HWND d) {
  AppState& a = App();
  int f = a.imageFormat;
  Check(d, IDC_FMT_TIFF, f == 0);
  // The JPEG button stands for both gray depths, so it lights together with one of the next two:
  // format 3 checks IDC_FMT_JPEG and IDC_FMT_JPEG256. The BMP buttons work the same way with 4 and
  // 5.
  Check(d, IDC_FMT_JPEG, f == 2 || f == 3);
  Check(d, IDC_FMT_JPEG16, f == 2);
  Check(d, IDC_FMT_JPEG256, f == 3);
  Check(d, IDC_FMT_BMP, f == 4 || f == 5);
  Check(d, IDC_FMT_BMP16, f == 4);
  Check(d, IDC_FMT_BMP256, f == 5);
  Check(d, IDC_FMT_COLOR, f == 6);
  Check(d, IDC_FMT_GRAYEDGE, f == 7);
  Check(d, IDC_FMT_COLOREDGE, f == 8);
  Check(d, IDC_SHOWFRONT, a.showFront != 0);
  Check(d, IDC_SHOWREAR, a.showRear != 0);
  SetupShowChoices(d, {IDC_CMC7, IDC_E13B, IDC_AUTOMICR, IDC_NOMICR}, a.micrMode);
  Check(d, IDC_DPI200, a.dpi == 200);
  Check(d, IDC_DPI300, a.dpi == 300);
  Check(d, IDC_VIEWEVERY, a.displayEvery == 1);
  Check(d, IDC_VIEWTENTH, a.displayEvery == 10);
  Check(d, IDC_VIEWNONE, a.displayEvery == 0);
  SetupShowChoices(d, {IDC_ENDORSEOFF, IDC_ENDORSETEXT, IDC_ENDORSEBMP}, a.endorsementMode);
  // The library's answer replaces the stored value before the buttons are drawn, so they show the
  // setting in force and not just the one asked for. The franker mode below is handled alike.
  a.doubleFeed = QUORGetParam(QUOR_PARAM_DOUBLE_FEED);
  SetupShowChoices(d, {IDC_DOUBLEFEEDOFF, IDC_DOUBLEFEEDSTOP, IDC_DOUBLEFEEDNOSTOP}, a.doubleFeed);
  a.frankerMode = QUORGetParam(QUOR_PARAM_FRANKER_MODE);
  SetupShowChoices(d, {IDC_FRANKOFF, IDC_FRANKON, IDC_FRANKGOODMICR, IDC_FRANKUSER}, a.frankerMode);
  Check(d, IDC_SORT, QUORGetParam(QUOR_PARAM_SORTER) == 1);
  win::SetScrollRange(win::GetDlgItem(d, IDC_FRONTBAR), win::SB_CTL, 0, 13, win::FALSE);
  win::SetScrollRange(win::GetDlgItem(d, IDC_REARBAR), win::SB_CTL, 0, 13, win::FALSE);
  win::SetScrollPos(win::GetDlgItem(d, IDC_FRONTBAR), win::SB_CTL, a.frontThreshold, win::TRUE);
  win::SetScrollPos(win::GetDlgItem(d, IDC_REARBAR), win::SB_CTL, a.rearThreshold, win::TRUE);
  win::SetDlgItemInt(d, IDC_FRONTVALUE, static_cast<win::UINT>(a.frontThreshold), win::TRUE);
  win::SetDlgItemInt(d, IDC_REARVALUE, static_cast<win::UINT>(a.rearThreshold), win::TRUE);
}

// Moves one threshold after a scroll message. Both bars share this code, and the bar's handle
// decides which value and which number field follow.
void Threshold(win::HWND d, win::WPARAM wParam, win::HWND bar) {
  AppState& a = App();
  bool front = bar == win::GetDlgItem(d, IDC_FRONTBAR);
  // A reference, so that the assignment further down lands in the right AppState field; the switch
  // works on a copy and an unknown scroll code leaves everything as it was.
  int& value = front ? a.frontThreshold : a.rearThreshold;
  int v = value;
  switch (win::LOWORD(wParam)) {
    case win::SB_LINELEFT: v = std::max(0, v - 1); break;
    // A page step is 3 and stops at the end: from 2 it goes to max(0, 2 - 3) = 0.
    case win::SB_PAGELEFT: v = std::max(0, v - 3); break;
    case win::SB_LINERIGHT: v = std::min(14, v + 1); break;
    case win::SB_PAGERIGHT: v = std::min(14, v + 3); break;
    case win::SB_LEFT: v = 0; break;
    case win::SB_RIGHT: v = 14; break;
    case win::SB_THUMBPOSITION:
    // While the thumb is dragged, the high word of wParam carries its position.
    case win::SB_THUMBTRACK: v = win::HIWORD(wParam); break;
    default: return;
  }
  win::SetScrollPos(bar, win::SB_CTL, v, win::TRUE);
  value = v;
  win::SetDlgItemInt(d, front ? IDC_FRONTVALUE : IDC_REARVALUE, static_cast<win::UINT>(v), win::TRUE);
}

// Flips the sorter and then takes over what the library reports, so a setting it did not accept
// shows as off.
void ToggleSorter() {
  AppState& a = App();
  a.sortEnabled = a.sortEnabled ? 0 : 1;
  QUORSetParam(QUOR_PARAM_SORTER, a.sortEnabled);
  a.sortEnabled = QUORGetParam(QUOR_PARAM_SORTER) == 1 ? 1 : 0;
  // The sort callback is installed only for an RK440 whose sorter is really on. In every other
  // case it is removed, so that a callback from an earlier choice does not stay behind.
  if (a.sortEnabled == 1 && a.family == kFamilyRK440) funcSetUpCallBack(VBMICR, &SortCallBack);
  else funcSetUpCallBack(VBMICR, nullptr);
}

// Sends the collected choices to the library, stores format and views in the profile and closes
// the dialog. Offset and endorsement text are read from their fields only here, so edits to them
// do not count before OK.
void SetupOk(win::HWND d) {
  AppState& a = App();
  // Formats 6 and 8 are the colour ones and switch both sides together. The other formats switch
  // colour off again, which matters after an earlier colour run.
  if (a.imageFormat == 6 || a.imageFormat == 8) {
    QUORSetParam(QUOR_PARAM_FRONT_COLOUR, 1);
    QUORSetParam(QUOR_PARAM_REAR_COLOUR, 1);
  } else {
    QUORSetParam(QUOR_PARAM_FRONT_COLOUR, 0);
    QUORSetParam(QUOR_PARAM_REAR_COLOUR, 0);
    // Formats 2 and 4 are the 16-level ones and clear this parameter; the others that reach this
    // line set it.
    QUORSetParam(QUOR_PARAM_GRAY_256, (a.imageFormat == 2 || a.imageFormat == 4) ? 0 : 1);
  }
  // Mode 3 is "no MICR" and names no font, so the font parameter keeps its last value.
  if (a.micrMode != 3) QUORSetParam(QUOR_PARAM_MICR_FONT, a.micrMode);
  QUORSetParam(QUOR_PARAM_RESOLUTION, a.dpi == 300 ? 4 : 1);
  char text[129] = "";
  win::GetDlgItemTextA(d, IDC_OFFSET, text, 33);
  // Text that is not a number gives an offset of 0.
  a.printOffset = std::atoi(text);
  win::GetDlgItemTextA(d, IDC_TEXT, a.endorsementText, sizeof a.endorsementText);
  QUORSetParam(QUOR_PARAM_SCAN_BATCH, 1);
  // Endorsing needs both a mode and a text. With an empty text the mode is set back to 0 below, so
  // AppState agrees with the ink jet being off.
  if (a.endorsementMode != 0 && a.endorsementText[0]) {
    QUORSetParam(QUOR_PARAM_INK_JET, 1);
    // Batch printing is set up only if the library reports batch scanning on after the request
    // above.
    if (QUORGetParam(QUOR_PARAM_SCAN_BATCH) != 0) {
      if (a.endorsementMode == 1)
        ZRNBatchPrint(a.endorsementText, a.printOffset, 0, static_cast<int>(a.itemNumber), 1);
      else
        ZRNBatchPrintBMP(a.endorsementText, a.printOffset, 0, static_cast<int>(a.itemNumber), 1, 16, 0, 1, 1, 0,
                         "Arial");
    }
  } else {
    a.endorsementMode = 0;
    QUORSetParam(QUOR_PARAM_INK_JET, 0);
  }
  int r = QUORSetParam(QUOR_PARAM_FRONT_THRESHOLD, a.frontThreshold);
  // A refused threshold is shown to the user, but the remaining settings are still applied and the
  // dialog still closes.
  if (r < 0) ShowStatusError(r, "Error: Front Threshold");
  r = QUORSetParam(QUOR_PARAM_REAR_THRESHOLD, a.rearThreshold);
  if (r < 0) ShowStatusError(r, "Error: Rear Threshold");
  char v[16];
  std::snprintf(v, sizeof v, "%d", a.imageFormat);
  win::WriteProfileStringA(kProfileSection, "ImageFormat", v);
  std::snprintf(v, sizeof v, "%d", a.showFront);
  win::WriteProfileStringA(kProfileSection, "Front", v);
  std::snprintf(v, sizeof v, "%d", a.showRear);
  win::WriteProfileStringA(kProfileSection, "Back", v);
  QUORSetParam(QUOR_PARAM_OCR_MICR_VERIFY, 3);
  win::EndDialog(d, 1);
}

// Answers true for a handled click. After each one except OK, all buttons are redrawn from
// AppState, so a choice that was refused falls back to the old one on the screen.
bool SetupClick(win::HWND d, int id) {
  AppState& a = App();
  switch (id) {
    case IDC_FMT_TIFF: a.imageFormat = 0; break;
    // The group button picks the 16-level kind; 256 levels need a click of their own.
    case IDC_FMT_JPEG: case IDC_FMT_JPEG16: a.imageFormat = 2; break;
    case IDC_FMT_JPEG256: a.imageFormat = 3; break;
    case IDC_FMT_BMP: case IDC_FMT_BMP16: a.imageFormat = 4; break;
    case IDC_FMT_BMP256: a.imageFormat = 5; break;
    // Families up to kFamily314 in number get no colour: the click changes nothing and the redraw
    // restores the previous format.
    case IDC_FMT_COLOR: if (a.family > kFamily314) a.imageFormat = 6; break;
    case IDC_FMT_GRAYEDGE: a.imageFormat = 7; break;
    case IDC_FMT_COLOREDGE: if (a.family > kFamily314) a.imageFormat = 8; break;
    case IDC_DPI200: a.dpi = 200; break;
    case IDC_DPI300:
      if (a.family == kFamilyZE30 || a.family == kFamilyRK240) a.dpi = 300;
      else win::MessageBeep(0);
      break;
    case IDC_SHOWFRONT:
      a.showFront = a.showFront ? 0 : 1;
      // The rear is never shown without the front: hiding the front hides the rear, and showing
      // the rear below brings the front back.
      if (!a.showFront) a.showRear = 0;
      break;
    case IDC_SHOWREAR:
      a.showRear = a.showRear ? 0 : 1;
      if (a.showRear) a.showFront = 1;
      break;
    case IDC_CMC7: a.micrMode = 0; break;
    case IDC_E13B: a.micrMode = 1; break;
    case IDC_AUTOMICR: a.micrMode = 2; break;
    case IDC_NOMICR: a.micrMode = 3; break;
    case IDC_VIEWEVERY: a.displayEvery = 1; break;
    case IDC_VIEWTENTH: a.displayEvery = 10; break;
    case IDC_VIEWNONE: a.displayEvery = 0; break;
    case IDC_SORT: ToggleSorter(); break;
    case IDC_FRANKOFF: case IDC_FRANKON: case IDC_FRANKGOODMICR: case IDC_FRANKUSER:
      // Depends on the four franker ids being consecutive in this order, so that the difference is
      // the mode: IDC_FRANKOFF gives 0. The endorsement and double-feed ids below are used in the
      // same way.
      a.frankerMode = id - IDC_FRANKOFF;
      QUORSetParam(QUOR_PARAM_FRANKER_MODE, a.frankerMode);
      break;
    case IDC_ENDORSEOFF: case IDC_ENDORSETEXT: case IDC_ENDORSEBMP: a.endorsementMode = id - IDC_ENDORSEOFF; break;
    case IDC_DOUBLEFEEDOFF: case IDC_DOUBLEFEEDSTOP: case IDC_DOUBLEFEEDNOSTOP:
      a.doubleFeed = id - IDC_DOUBLEFEEDOFF;
      QUORSetParam(QUOR_PARAM_DOUBLE_FEED, a.doubleFeed);
      break;
    // Returns at once, since the dialog has been ended and needs no redraw.
    case IDC_SETUPOK: SetupOk(d); return true;
    default: return false;
  }
  SetupShowAll(d);
  return true;
}

void Lines(win::HWND d, const std::string (&lines)[5]) {
  // The five line controls must have consecutive ids from IDC_LINE1 on.
  for (int i = 0; i < 5; ++i) win::SetDlgItemTextA(d, IDC_LINE1 + i, lines[i].c_str());
}

// Common procedure of the information boxes: fill runs once, on opening, and the box is a snapshot
// from then on.
win::LONG_PTR InfoBox(win::HWND d, win::UINT msg, win::WPARAM wParam, void (*fill)(win::HWND)) {
  if (msg == win::WM_INITDIALOG) {
    fill(d);
    return win::TRUE;
  }
  if (msg == win::WM_COMMAND && (win::LOWORD(wParam) == IDC_ABOUTOK || win::LOWORD(wParam) == 2)) {
    win::EndDialog(d, 1);
    return win::TRUE;
  }
  return win::FALSE;
}

// Declared apart from its definition to carry the format attribute, with which the compiler checks
// the arguments against the format string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  // Text beyond 511 characters is cut, and the buffer still ends in a NUL.
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

void FillScannerInfo(win::HWND d) {
  unsigned char adapter = 0, target = 0;
  char vendor[64] = "", product[64] = "", release[64] = "";
  int r = QUORGetScannerInfo(&adapter, &target, vendor, product, release, 0);
  // Without scanner data the five lines are left unfilled after the message; the box itself stays
  // open.
  if (r < 0) {
    ShowStatusError(r, "Could not Get Scanner Info");
    return;
  }
  char serial[256] = "";
  int documents = 0, runTime = 0;
  QUORGetScannerSerialNumber(serial, &documents, &runTime);
  std::string product2 = Printf("Product %s", product);
  const int model = QUORGetParam(QUOR_PARAM_SCANNER_MODEL);
  if (model == 215) product2 += Printf(" (RK%d)", model);
  std::string lines[5] = {
      Printf("Vendor  %s", vendor), product2,
      Printf("Firmware v%s, ZRNAPI Version %d, ScannerSupportedMask %x", release, QUORGetAPIVersion(),
             static_cast<unsigned>(QUORGetScannerSupportedMask())),
      Printf("SCSI ID: Adapter=%d, Target=%d", adapter & 0xFF, target & 0xFF),
      Printf("Serial Number %s, Doc# %d, Time %d", serial, documents, runTime)};
  Lines(d, lines);
}

// A null text becomes an empty one, because passing null to %s is undefined.
const char* Text(const char* s) { return s ? s : ""; }

void FillPaths(win::HWND d) {
  std::string lines[5] = {"Tarnwell.exe", "Demonstration of the ZRN scanner library",
                          Printf("Ini File Path:  %s", Text(QUORGetParamString(QUOR_PARAM_INI_PATH))),
                          Printf("Cfg File Path:  %s", Text(QUORGetParamString(QUOR_PARAM_CFG_PATH))),
                          Printf("Firmware File Path:  %s", Text(QUORGetParamString(QUOR_PARAM_FIRMWARE_FILE)))};
  Lines(d, lines);
}

void FillAbout(win::HWND d) {
  // The order is that of the bits in the supported mask: bit i stands for names[i], so the two
  // must change together.
  static const char* const names[11] = {"Quor 1000", "Quor 1500", "RK400", "RK200", "RK300", "RK350EBS",
                                        "RK210/RK220", "RK230", "RK440", "ZE30", "RK240"};
  std::string models;
  int mask = QUORGetScannerSupportedMask();
  // A mask of 5 has bits 0 and 2 set and lists "Quor 1000, RK400, ", with the separator after the
  // last name too.
  for (int i = 0; i < 11; ++i)
    if (mask & (1 << i)) models += std::string(names[i]) + ", ";
  std::string lines[5] = {"Tarnwell.exe", "Demonstration of the ZRN scanner library",
                          "    -------------------------------------", "Scanners Supported by Corvessantium and this API",
                          models};
  Lines(d, lines);
}

}  // namespace

// Closes on any command with DestroyWindow, which suits a dialog that runs beside other work;
// EndDialog is for modal ones.
win::LONG_PTR WaitDlgProc(win::HWND d, win::UINT msg, win::WPARAM, win::LPARAM) {
  if (msg == win::WM_INITDIALOG) return win::TRUE;
  if (msg == win::WM_COMMAND) {
    win::DestroyWindow(d);
    return win::TRUE;
  }
  return win::FALSE;
}

win::LONG_PTR SetupDlgProc(win::HWND d, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  AppState& a = App();
  switch (msg) {
    case win::WM_INITDIALOG:
      // Offset and text are filled in on opening only. SetupShowAll leaves them alone, so what the
      // user has typed survives clicks on other controls.
      win::SetDlgItemInt(d, IDC_OFFSET, static_cast<win::UINT>(a.printOffset), win::TRUE);
      win::SetDlgItemTextA(d, IDC_TEXT, a.endorsementText);
      SetupShowAll(d);
      return win::TRUE;
    case win::WM_HSCROLL:
      // For a scroll bar control, lParam holds the handle of the bar.
      Threshold(d, wParam, reinterpret_cast<win::HWND>(lParam));
      return win::TRUE;
    case win::WM_COMMAND:
      return SetupClick(d, win::LOWORD(wParam)) ? win::TRUE : win::FALSE;
    default:
      return win::FALSE;
  }
}

win::LONG_PTR AboutDlgProc(win::HWND d, win::UINT msg, win::WPARAM wParam, win::LPARAM) {
  return InfoBox(d, msg, wParam, &FillAbout);
}

win::LONG_PTR ScannerInfoDlgProc(win::HWND d, win::UINT msg, win::WPARAM wParam, win::LPARAM) {
  return InfoBox(d, msg, wParam, &FillScannerInfo);
}

win::LONG_PTR PathsDlgProc(win::HWND d, win::UINT msg, win::WPARAM wParam, win::LPARAM) {
  return InfoBox(d, msg, wParam, &FillPaths);
}

// Keeps the scanner in cleaning mode while the dialog is open: opening starts the mode and the
// Done button ends it.
win::LONG_PTR CleanDlgProc(win::HWND d, win::UINT msg, win::WPARAM wParam, win::LPARAM) {
  if (msg == win::WM_INITDIALOG) {
    if (ZRNCleanMode(1) < 0) {
      win::MessageBoxA(nullptr, "Unabled to Start Cleaning Mode", "ZRNCleanMode", win::MB_OK);
      // If the mode does not start there is nothing to wait for, so the dialog ends with 0 instead
      // of the 1 that Done gives.
      win::EndDialog(d, 0);
    }
    return win::TRUE;
  }
  if (msg == win::WM_COMMAND && win::LOWORD(wParam) == IDC_CLEANDONE) {
    ZRNCleanMode(0);
    win::EndDialog(d, 1);
    return win::TRUE;
  }
  return win::FALSE;
}
