// Tarnwell, the demonstration application: its shared state and helpers.
#pragma once
#include <string>

#include "platform/ui/wingdi.h"

// Menu and control ids.
enum : int {
  IDM_OPEN = 500, IDM_SETUP = 501, IDM_EJECT = 502, IDM_AUTOSCAN = 503, IDM_STATUS = 504, IDM_CLEAN = 505,
  IDM_EXIT = 506, IDM_SCANNERINFO = 507, IDM_PATHS = 508, IDM_ABOUT = 509,
  IDC_WAIT1 = 520, IDC_WAIT2 = 521,
  IDC_NEXT = 529, IDC_EXIT = 530, IDC_SETUP = 531, IDC_NUMBERLABEL = 532, IDC_NUMBER = 533, IDC_SCAN = 534,
  IDC_RATELABEL = 535, IDC_RATE = 536, IDC_SCAN1 = 537, IDC_EJECT = 538,
  IDC_LINE1 = 541, IDC_LINE2 = 542, IDC_LINE3 = 543, IDC_LINE4 = 544, IDC_LINE5 = 545, IDC_ABOUTOK = 546,
  IDC_CLEANTEXT = 550, IDC_CLEANDONE = 551,
};

// The set-up dialog's controls.
enum : int {
  IDC_SETUPOK = 601,
  IDC_FMT_TIFF = 603, IDC_FMT_JPEG = 604, IDC_FMT_JPEG16 = 605, IDC_FMT_JPEG256 = 606, IDC_FMT_BMP = 607,
  IDC_FMT_BMP16 = 608, IDC_FMT_BMP256 = 609, IDC_FMT_COLOR = 611, IDC_FMT_GRAYEDGE = 612, IDC_FMT_COLOREDGE = 613,
  IDC_DPI200 = 615, IDC_DPI300 = 616,
  IDC_SHOWFRONT = 618, IDC_SHOWREAR = 619,
  IDC_FRONTBAR = 621, IDC_REARBAR = 622, IDC_FRONTVALUE = 623, IDC_REARVALUE = 624,
  IDC_CMC7 = 629, IDC_E13B = 631, IDC_NOMICR = 632, IDC_AUTOMICR = 633,
  IDC_VIEWEVERY = 635, IDC_VIEWTENTH = 636, IDC_VIEWNONE = 637,
  IDC_SORT = 638,
  IDC_FRANKOFF = 642, IDC_FRANKON = 643, IDC_FRANKGOODMICR = 644, IDC_FRANKUSER = 645,
  IDC_ENDORSEOFF = 647, IDC_ENDORSETEXT = 648, IDC_ENDORSEBMP = 649,
  IDC_TEXTLABEL = 651, IDC_TEXT = 652, IDC_OFFSETLABEL = 653, IDC_OFFSET = 654,
  IDC_DOUBLEFEEDOFF = 656, IDC_DOUBLEFEEDSTOP = 657, IDC_DOUBLEFEEDNOSTOP = 658,
};

// The program's section of the Windows profile (win.ini).
constexpr const char* kProfileSection = "Corvessantium TARNWELL";

// ScannerFamily codes.
enum : int {
  kFamilyNone = -1, kFamilyQ1000 = 0, kFamilyQ1500 = 1, kFamilyRK400 = 2, kFamilyRK200 = 3, kFamily314 = 4,
  kFamilyRK220 = 5, kFamilyRK230 = 6, kFamilyRK440 = 7, kFamilyZE30 = 8, kFamilyRK240 = 9,
};

// Ours: the program's exit codes.
enum : int { kExitOk = 0, kExitCannotStart = 1, kExitUsage = 2, kExitRunFailed = 3 };

// Ours: what an unattended run tells as it goes (app/console.h prints it
// on a terminal). A run with a person at the window has none.
class RunReporter {
 public:
  virtual ~RunReporter() = default;
  // The program cannot start: the library's status, or 0 for a failure of
  // the program's own, and what failed.
  virtual void StartFailed(int status, const char* what) = 0;
  virtual void ScannerReady(const char* vendor, const char* product, const char* release) = 0;
  // A scan has had no document for waitedMs: the scanner waits for its
  // feeder, up to waitMs in all.
  virtual void WaitingForDocuments(int waitedMs, int waitMs) = 0;
  // One scan: its item number, files, code line and status (negative: no
  // document was written).
  virtual void Document(long item, const char* frontFile, const char* rearFile, const char* codeLine, int status) = 0;
  virtual void RunEnded() = 0;
};

struct AppState {
  win::HWND mainWindow = nullptr, panelContainer = nullptr, panel = nullptr, pane1 = nullptr, pane2 = nullptr;
  win::HINSTANCE instance = nullptr;
  int family = kFamilyNone;
  int imageFormat = 0;
  int micrMode = 1;
  int dpi = 200;
  int frontThreshold = 8, rearThreshold = 8;
  int doubleFeed = 2;
  int showFront = 1, showRear = 1;
  int displayEvery = 1;
  int sortEnabled = 0, frankerMode = 0, endorsementMode = 0;
  char endorsementText[128] = "";
  int printOffset = 800;
  long itemNumber = 0;
  int scanning = 0, busy = 0;
  int rateCount = 0;
  win::DWORD rateStart = 0;
  int firstOfRun = 0;
  char iniPath[256] = "";
  char frontFile[64] = "", rearFile[64] = "";
  char codeLine[256] = "";
  char frontSizeText[32] = "", rearSizeText[32] = "", codeLineLengthText[32] = "";
  char fileName[256] = "";
  // Ours: the library is being initialised, and a close waits for the scan.
  int initialising = 0;
  int closePending = 0;
  int lastDisplayResult = 0;
  // Ours: unattended run of the default deck (demonstration without a person).
  int autoRun = 0;
  // Ours: the unattended run's report, the exit code, and the scanner's
  // texts as ReadScannerSettings found them.
  RunReporter* reporter = nullptr;
  int exitCode = kExitOk;
  char vendor[64] = "", product[64] = "", release[64] = "";
};

AppState& App();

struct AppStatusText {
  int code;
  const char* text;
};
const char* AppStatusTextOf(int code);   // nullptr when the code is not in the table
int AppStatusTextCount();

// Helpers.
void SetStatusTitle(const char* text);
void ShowStatusError(int status, const char* title);
void PumpMessages();
// The file choosers; the name chosen goes to App().fileName. The menu
// reaches only the first.
int ChooseImageFile(win::HWND owner);
int ChooseImageSaveFile(win::HWND owner);
int ChooseIniFile(win::HWND owner);
int ChooseIniSaveFile(win::HWND owner);
int FileExists(const char* name);
bool EndsWithSlash(const std::string& path);   // a backslash (or slash) at its end
// An item number as text (the profile's, the panel's): a negative number
// is 0, one past what the batch printer's counter holds is its largest.
long ItemNumberOf(const char* text);
void WriteAppLog(const char* text1, const char* text2);
int CheckImageDirectory(win::HWND owner, const char* path);
void ReadScannerSettings();
int FamilyOfProduct(const char* product, int scannerType);
// The RK200 family's codes (the scanners with device callbacks).
bool IsRK200Family(int family);
void AppendCodeLine(const char* frontFile, const char* codeLine);
// The two image files of an item number in an ImageFormat, as the scan
// names them (".\images\f0000012.tif", ".\images\b0000012.tif").
void ImageFileNames(long item, int imageFormat, char* front, std::size_t frontSize, char* rear, std::size_t rearSize);
// Ours: the first item number from `from` on whose image files in the
// format are both missing; -1 when there is none up to the largest.
long FreeItemNumber(long from, int imageFormat);
// The endorsement text with the item number: one integer conversion
// (d, i, u, optionally l, with flags and width) and "%%"; anything else is
// copied as written.
std::string FormatEndorsement(const char* format, long number);

// Resources and procedures.
void RegisterAppResources();
win::LRESULT MainWndProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT PaneWndProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT ContainerWndProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LONG_PTR MainPanelDlgProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LONG_PTR WaitDlgProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LONG_PTR SetupDlgProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LONG_PTR AboutDlgProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LONG_PTR ScannerInfoDlgProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LONG_PTR PathsDlgProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LONG_PTR CleanDlgProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
int ScanOneDocument(win::HWND panel);
int RK200_MICRCallBack(std::uint32_t statusFlags);
int SortCallBack(std::uint32_t statusFlags);

// The program: registers, checks the ini file, makes the windows and runs
// the message loop; answers the exit code.
int TarnwellMain(win::HINSTANCE instance, int showCommand);

extern const char* const kMainClass;
extern const char* const kPaneClass;
extern const char* const kContainerClass;
