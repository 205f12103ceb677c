// Tarnwell's shell: the entry, the window classes, the ini check, the
// layout, the start-up behind the waiting dialog, the menu commands and
// the small helpers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/include/quorapi.h"
#include "app/tarnwell.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "platform/ui/resources.h"

const char* const kMainClass = "Corvessantiums's VantorScan Demonstration";
const char* const kPaneClass = "Corvessantium's TARNWELL Child Image";
const char* const kContainerClass = "Corvessantium's TARNWELL Child Dialog";

namespace {

AppState g_app;

bool Busy() { return g_app.busy || g_app.initialising; }

// Ours: a failure to start ends the program with its own exit code.
void CannotStart(int status, const char* what) {
  g_app.exitCode = kExitCannotStart;
  if (g_app.reporter) g_app.reporter->StartFailed(status, what);
}

void ModalBox(const char* name, win::DLGPROC proc) {
  win::DialogBoxParamA(g_app.instance, name, g_app.mainWindow, proc, 0);
  win::InvalidateRect(g_app.mainWindow, nullptr, win::TRUE);
}

void StartUp(win::HWND hwnd) {
  char cwd[win::MAX_PATH] = "";
  win::GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string images = cwd;
  if (!EndsWithSlash(images)) images += "\\";
  images += "Images\\";
  // Ours: without its image folder no scan could be written; the program
  // does not start (the message box has told why).
  if (CheckImageDirectory(nullptr, images.c_str()) != 0) {
    CannotStart(0, ("the image folder " + images + " cannot be made or written").c_str());
    win::PostMessageA(hwnd, win::WM_CLOSE, 0, 0);
    return;
  }

  g_app.initialising = 1;
  win::HWND wait = win::CreateDialogParamA(g_app.instance, "INITWAIT", nullptr, &WaitDlgProc, 0);
  // The box is on the screen, painted, before the library starts: finding
  // the scanner may take its time without a message to paint it.
  if (wait) {
    win::UpdateWindow(wait);
    PumpMessages();
  }
  QUORSetParamString(QUOR_PARAM_INI_PATH, g_app.iniPath);
  int r = QUORInit();
  if (wait) win::DestroyWindow(wait);
  g_app.initialising = 0;
  if (r < 0) {
    char text[128];
    std::snprintf(text, sizeof text, "QUORInit => %d.  Is the QUOR on and connected?", r);
    win::MessageBoxA(nullptr, text, "CREATE", win::MB_OK);
    CannotStart(r, "the library found no scanner it could start");
    win::PostMessageA(hwnd, win::WM_CLOSE, 0, 0);
    return;
  }
  QUORSetParam(QUOR_PARAM_INK_JET, 0);
  QUORSetParam(QUOR_PARAM_SORTER, 0);
  QUORSetParam(QUOR_PARAM_FRANKER_MODE, 0);
  QUORSetParam(QUOR_PARAM_ENABLE_SCAN, 0);
  ReadScannerSettings();
  if (g_app.reporter) g_app.reporter->ScannerReady(g_app.vendor, g_app.product, g_app.release);

  char print[256] = "";
  win::GetPrivateProfileStringA("TARNWELL", "PrintString", "", print, sizeof print, g_app.iniPath);
  if (print[0]) {
    g_app.printOffset = static_cast<int>(win::GetPrivateProfileIntA("TARNWELL", "PrintOffset", 800, g_app.iniPath));
    QUORSetParam(QUOR_PARAM_INK_JET, 1);
    funcRK400SetPrint(QUOR_PARAM_PRINT_STRING, g_app.printOffset, print);
  }
}

void ShowImages() {
  if (ChooseImageFile(g_app.mainWindow) <= 0) return;
  if (QUORSetImageMultPage(g_app.fileName, 1, 1) < 0) {
    win::MessageBoxA(nullptr, g_app.fileName, "ERROR: Unable to display image", win::MB_OK);
    return;
  }
  if (ChooseImageFile(g_app.mainWindow) <= 0) return;
  if (QUORSetImageMultPage(g_app.fileName, 1, 2) < 0)
    win::MessageBoxA(nullptr, g_app.fileName, "ERROR: Unable to display image", win::MB_OK);
}

void MenuCommand(win::HWND hwnd, int id) {
  // Commands that enter the library wait for the scan (or the start-up) to end.
  bool entersLibrary = id == IDM_OPEN || id == IDM_SETUP || id == IDM_EJECT || id == IDM_AUTOSCAN ||
                       id == IDM_STATUS || id == IDM_CLEAN || id == IDM_SCANNERINFO || id == IDM_PATHS;
  if (entersLibrary && Busy()) {
    win::MessageBeep(0);
    return;
  }
  switch (id) {
    case IDM_OPEN: ShowImages(); break;
    case IDM_SETUP: ModalBox("TARNWELLSETUP", &SetupDlgProc); break;
    case IDM_EJECT: {
      int r = QUOREjectDocument();
      if (r != 0) ShowStatusError(r, "Error Ejecting Document");
      else SetStatusTitle("Document Ejected -- Waiting to Scan");
      break;
    }
    case IDM_AUTOSCAN: {
      if (IsRK200Family(g_app.family)) {
        QUORSetParam(QUOR_PARAM_ENABLE_SCAN, 1);
        QUORSetParam(QUOR_PARAM_IMAGE_WAIT, 5000);
        funcSetUpCallBack(STAT_MICRRDY, &RK200_MICRCallBack);
      } else {
        win::MessageBoxA(nullptr, "Scanner Does Not Support Callbacks", "Warning", win::MB_OK);
      }
      break;
    }
    case IDM_STATUS: {
      int r = QuorStatus();
      if (r == 1) {
        SetStatusTitle("Check Ready for Scanning");
      } else if (r == 0) {
        SetStatusTitle("Check Ready for Feeding");
      } else {
        char text[256];
        const char* t = AppStatusTextOf(r);
        if (t) std::snprintf(text, sizeof text, "Scanner Error (%4d)  %s", r, t);
        else std::snprintf(text, sizeof text, "Scanner Error (%d)", r);
        SetStatusTitle(text);
      }
      break;
    }
    case IDM_CLEAN: win::DialogBoxParamA(g_app.instance, "CLEANSCANNER", hwnd, &CleanDlgProc, 0); break;
    case IDM_EXIT: win::PostMessageA(hwnd, win::WM_CLOSE, 0, 0); break;
    case IDM_SCANNERINFO: ModalBox("TARNWELLABOUT", &ScannerInfoDlgProc); break;
    case IDM_PATHS: ModalBox("TARNWELLABOUT", &PathsDlgProc); break;
    case IDM_ABOUT: ModalBox("TARNWELLABOUT", &AboutDlgProc); break;
    default: break;
  }
}

constexpr char kImageFilter[] = "TIF\0*.tif\0JPEG\0*.jpg\0BMP\0*.bmp\0All Files(*.*)\0*.*\0";
constexpr char kIniFilter[] = "INI\0*.ini\0All Files(*.*)\0*.*\0";
// Opening: the file and its folder must exist; saving: the folder must,
// and an existing file is written over only when the person agrees.
constexpr win::DWORD kOpenFlags = win::OFN_FILEMUSTEXIST | win::OFN_PATHMUSTEXIST;
constexpr win::DWORD kSaveFlags = win::OFN_PATHMUSTEXIST | win::OFN_OVERWRITEPROMPT;

// A chooser with its first filter shown; the name goes to fileName.
int ChooseFile(win::HWND owner, const char* title, const char* filter, const char* ext, bool save) {
  g_app.fileName[0] = 0;
  win::OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = g_app.fileName;
  ofn.nMaxFile = sizeof g_app.fileName;
  ofn.lpstrTitle = title;
  ofn.Flags = save ? kSaveFlags : kOpenFlags;
  ofn.lpstrDefExt = ext;
  return save ? win::GetSaveFileNameA(&ofn) : win::GetOpenFileNameA(&ofn);
}

}  // namespace

AppState& App() { return g_app; }

void SetStatusTitle(const char* text) { win::SetWindowTextA(g_app.mainWindow, text); }

void ShowStatusError(int status, const char* title) {
  if (status >= 0) return;
  char text[256];
  const char* t = AppStatusTextOf(status);
  if (t) std::snprintf(text, sizeof text, "(%4d)  %s", status, t);
  else std::snprintf(text, sizeof text, "Scanner Status %d", status);
  win::MessageBoxA(nullptr, text, title && title[0] ? title : "VantorScan Error Type", win::MB_OK);
}

void PumpMessages() {
  win::MSG msg;
  while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
    if (msg.message == win::WM_QUIT) {
      win::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    win::TranslateMessage(&msg);
    win::DispatchMessageA(&msg);
  }
}

int ChooseImageFile(win::HWND owner) { return ChooseFile(owner, "ImageFile Open", kImageFilter, "tif", false); }
int ChooseImageSaveFile(win::HWND owner) { return ChooseFile(owner, "ImageFile Save", kImageFilter, "tif", true); }
int ChooseIniFile(win::HWND owner) { return ChooseFile(owner, "INIFile Open", kIniFilter, "ini", false); }
int ChooseIniSaveFile(win::HWND owner) { return ChooseFile(owner, "INIFile Save", kIniFilter, "ini", true); }

void ReadScannerSettings() {
  int runTime = 0, documents = 0;
  funcRK400GetScannerRunInfo(&runTime, &documents);
  unsigned char adapter = 0, target = 0;
  g_app.vendor[0] = g_app.product[0] = g_app.release[0] = 0;
  int r = QUORGetScannerInfo(&adapter, &target, g_app.vendor, g_app.product, g_app.release, 0);
  if (r < 0) ShowStatusError(r, "Could Not Get Scanner Info");
  g_app.vendor[sizeof g_app.vendor - 1] = g_app.product[sizeof g_app.product - 1] = 0;
  g_app.release[sizeof g_app.release - 1] = 0;
  g_app.family = FamilyOfProduct(g_app.product, QUORGetScannerType());
  g_app.micrMode = QUORGetParam(QUOR_PARAM_MICR_FONT);
  int res = QUORGetParam(QUOR_PARAM_RESOLUTION);
  g_app.dpi = res == 0 ? 100 : (res >= 1 && res <= 3) ? 200 : res == 4 ? 300 : res;
  g_app.frontThreshold = QUORGetParam(QUOR_PARAM_FRONT_THRESHOLD);
  g_app.rearThreshold = QUORGetParam(QUOR_PARAM_REAR_THRESHOLD);
  g_app.doubleFeed = QUORGetParam(QUOR_PARAM_DOUBLE_FEED);
  int format = static_cast<int>(win::GetProfileIntA(kProfileSection, "ImageFormat", 0));
  g_app.imageFormat = (format < 0 || format > 8) ? 0 : format;
  int front = static_cast<int>(win::GetProfileIntA(kProfileSection, "Front", 1));
  g_app.showFront = (front < 0 || front > 1) ? 1 : front;
  int back = static_cast<int>(win::GetProfileIntA(kProfileSection, "Back", 1));
  g_app.showRear = (back < 0 || back > 1) ? 1 : back;
  if (g_app.showRear) g_app.showFront = 1;
  char item[33] = "";
  win::GetProfileStringA(kProfileSection, "ItemNumber", "0", item, sizeof item);
  g_app.itemNumber = ItemNumberOf(item);
  // Ours: never a number whose images are there already.
  if (const long free = FreeItemNumber(g_app.itemNumber, g_app.imageFormat); free >= 0) g_app.itemNumber = free;
}

win::LRESULT MainWndProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  switch (msg) {
    case win::WM_CREATE:
      g_app.mainWindow = hwnd;
      StartUp(hwnd);
      return 0;
    case win::WM_SIZE: {
      win::RECT r;
      win::GetClientRect(hwnd, &r);
      if (g_app.pane1) win::MoveWindow(g_app.pane1, r.left + 100, r.top, r.right - 100, r.bottom / 2, win::TRUE);
      if (g_app.pane2) win::MoveWindow(g_app.pane2, r.left + 100, r.bottom / 2, r.right - 100, r.bottom / 2, win::TRUE);
      if (g_app.panelContainer) win::MoveWindow(g_app.panelContainer, 0, 0, 100, r.bottom, win::TRUE);
      return 0;
    }
    case win::WM_COMMAND:
      MenuCommand(hwnd, win::LOWORD(wParam));
      return 0;
    case win::WM_CLOSE:
      // A scan in progress finishes first; its end closes the window.
      if (g_app.busy) {
        g_app.closePending = 1;
        g_app.scanning = 0;
        return 0;
      }
      win::DestroyWindow(hwnd);
      return 0;
    case win::WM_DESTROY:
      QUORExit();
      win::PostQuitMessage(g_app.exitCode);
      return 0;
    default:
      return win::DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

win::LRESULT PaneWndProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  short n = hwnd == g_app.pane1 || win::GetDlgCtrlID(hwnd) == 1 ? 1 : 2;
  switch (msg) {
    case win::WM_SIZE:
      QUORSizeImageWindow(n);
      return 0;
    case win::WM_DESTROY:
      QUORlose(n);
      return 0;
    default:
      return win::DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

win::LRESULT ContainerWndProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  if (msg == win::WM_DESTROY && g_app.panel) {
    win::EndDialog(g_app.panel, 0);
    return 0;
  }
  return win::DefWindowProcA(hwnd, msg, wParam, lParam);
}

int TarnwellMain(win::HINSTANCE instance, int showCommand) {
  g_app.instance = instance;
  g_app.exitCode = kExitOk;
  RegisterAppResources();
  win::WNDCLASSA wc{};
  wc.style = win::CS_HREDRAW | win::CS_VREDRAW;
  wc.hInstance = instance;
  wc.hCursor = win::LoadCursorA(nullptr, win::IDC_ARROW);
  wc.lpfnWndProc = &MainWndProc;
  wc.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::LTGRAY_BRUSH));
  wc.lpszMenuName = "TARNWELL";
  wc.lpszClassName = kMainClass;
  if (!win::RegisterClassA(&wc)) return kExitCannotStart;
  wc.lpfnWndProc = &PaneWndProc;
  wc.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH));
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = kPaneClass;
  if (!win::RegisterClassA(&wc)) return kExitCannotStart;
  wc.lpfnWndProc = &ContainerWndProc;
  wc.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::GRAY_BRUSH));
  wc.lpszClassName = kContainerClass;
  if (!win::RegisterClassA(&wc)) return kExitCannotStart;

  // The library's ini file: in the Windows directory, else the current one.
  char windir[win::MAX_PATH] = "";
  win::GetWindowsDirectoryA(windir, sizeof windir);
  std::string ini = windir;
  if (!EndsWithSlash(ini)) ini += "\\";
  ini += "Rivuzada.ini";
  if (!FileExists(ini.c_str())) ini = ".\\Rivuzada.ini";
  if (!FileExists(ini.c_str())) {
    win::MessageBoxA(nullptr, "Missing Rivuzada.ini initialization file",
                     "Error: Get Default Rivuzada.ini from installation disk", win::MB_OK);
    const std::string where = "no Rivuzada.ini in the Windows folder " + plat::WindowsDir() +
                              " or the current folder " + plat::TranslatePath(".");
    CannotStart(QUOR_STATUS_NO_INI_FILE, where.c_str());
    return g_app.exitCode;
  }
  std::snprintf(g_app.iniPath, sizeof g_app.iniPath, "%s", ini.c_str());

  win::HWND main = win::CreateWindowExA(0, kMainClass, kMainClass,
                                        win::WS_OVERLAPPEDWINDOW | win::WS_CLIPCHILDREN | win::WS_CLIPSIBLINGS, 0, 0,
                                        win::GetSystemMetrics(win::SM_CXSCREEN),
                                        win::GetSystemMetrics(win::SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
  if (!main) return kExitCannotStart;
  win::ShowWindow(main, showCommand);
  win::UpdateWindow(main);
  win::RECT r;
  win::GetClientRect(main, &r);
  int w = r.right, h = r.bottom;
  g_app.panelContainer = win::CreateWindowExA(0, kContainerClass, "", win::WS_CHILD | win::WS_BORDER, 0, 0, 100, h,
                                              main, reinterpret_cast<win::HMENU>(3), instance, nullptr);
  if (!g_app.panelContainer) return kExitCannotStart;
  win::ShowWindow(g_app.panelContainer, win::SW_SHOW);
  g_app.panel = win::CreateDialogParamA(instance, "TARNWELLMAIN", g_app.panelContainer, &MainPanelDlgProc, 0);
  g_app.pane1 = win::CreateWindowExA(0, kPaneClass, "", win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER, 100, 0,
                                     w - 100, h / 2, main, reinterpret_cast<win::HMENU>(1), instance, nullptr);
  if (!g_app.pane1 || QUORStartImageWindow(g_app.pane1, 1) != 0) {
    win::MessageBoxA(nullptr, "Unable to create QUOR display windows", "ERROR: Display", win::MB_OK);
    return kExitCannotStart;
  }
  g_app.pane2 = win::CreateWindowExA(0, kPaneClass, "", win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER, 100,
                                     h / 2, w - 100, h / 2, main, reinterpret_cast<win::HMENU>(2), instance, nullptr);
  if (!g_app.pane2 || QUORStartImageWindow(g_app.pane2, 2) != 0) {
    win::MessageBoxA(nullptr, "Unable to create QUOR display windows", "ERROR: Display", win::MB_OK);
    return kExitCannotStart;
  }
  if (g_app.autoRun && g_app.panel) win::PostMessageA(g_app.panel, win::WM_COMMAND, IDC_SCAN, 0);

  win::HACCEL accel = win::LoadAcceleratorsA(instance, "TARNWELLACCE");
  win::MSG msg;
  for (;;) {
    win::BOOL got = win::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got < 0) return g_app.exitCode;
    if (!win::TranslateAcceleratorA(main, accel, &msg)) {
      win::TranslateMessage(&msg);
      win::DispatchMessageA(&msg);
    }
  }
}
