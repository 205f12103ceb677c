// Initialisation and exit: the ini file, the device family connected, its
// back end, the settings, statistics and reporting; the status, eject and
// clear dispatch; the scanner information box.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "api/include/quorapi.h"
#include "api/ini.h"
#include "api/init.h"
#include "api/report.h"
#include "api/scan.h"
#include "api/statistics.h"
#include "core/apilog.h"
#include "core/backend.h"
#include "core/file_names.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/scanner_models.h"
#include "core/scanner_texts.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "core/version.h"
#include "devices/rk200/rk200_backend.h"
#include "devices/rk200/rk200_connect.h"
#include "devices/rk200/rk200_controls.h"
#include "devices/rk200/rk200_identify.h"
#include "devices/rk200/rk200_scanning.h"
#include "devices/rk400/rk400_backend.h"
#include "devices/rk400/rk400_cfg_file.h"
#include "devices/rk400/rk400_identify.h"
#include "devices/rk400/rk4dll.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "api/zrnscan/zrnscan_buffers.h"

namespace {

constexpr int kIdentifyTries = 5;
constexpr const char* kIniName = "rivuzada.ini";

// While QUORInit looks for the scanner no family is connected: the table
// of no scanner answers, but the settings stored meanwhile go into the
// RK400 configuration file as keys, as a family that keeps that file has
// them, until the family found writes its configuration.
ScannerBackEnd SearchTable() {
  ScannerBackEnd table = funcNoScannerBackEnd();
  table.name = "none yet";
  table.writeConfigurationKey = funcRK400WriteKey;
  return table;
}
const ScannerBackEnd kSearchBackEnd = SearchTable();

// No family selected, for the search.
void SelectNoFamily() { funcSelectBackEnd(&kSearchBackEnd); }

char g_szIniPath[256] = "";
char g_szCfgDir[256] = "";
char g_szDllDir[256] = "";

// The device configuration file's folder, held from the start of a
// QUORInit to QUORExit: two programs of one folder would otherwise write
// one file with each other's settings.
plat::FolderLock g_cfgFolder;

void CopyParam(char (&out)[256], int id) {
  const char* text = funcGetParamString(id);
  std::snprintf(out, sizeof out, "%s", text != nullptr ? text : "");
}

bool Readable(const char* path) {
  const int fd = win::_open(path, win::oRdOnly | win::oBinary);
  if (fd < 0) return false;
  win::_close(fd);
  return true;
}

// The ini file. A path the caller named is that file or none: reading
// another in its place would scan with settings nobody chose. The name at
// load, "rivuzada.ini" (or an empty path), is looked for in the current
// directory, then in the Windows directory. Leaves the path found in
// g_szIniPath. A bare name opens in the current directory, where the
// profile calls would not look (they take a bare name from the Windows
// directory): it is kept as ".\name", so that the file read is the file
// found.
bool FindIni() {
  if (g_szIniPath[0] != '\0' && Readable(g_szIniPath)) {
    char here[sizeof g_szIniPath];
    if (funcInCurrentFolder(g_szIniPath, here) != nullptr) std::memcpy(g_szIniPath, here, sizeof here);
    return true;
  }
  if (g_szIniPath[0] != '\0' && ::strcasecmp(g_szIniPath, kIniName) != 0) return false;
  char dir[256];
  const win::UINT n = win::GetWindowsDirectoryA(dir, sizeof dir);
  if (n > 0 && n < sizeof dir) {
    char path[300];
    const bool sep = dir[n - 1] == '\\' || dir[n - 1] == '/';
    std::snprintf(path, sizeof path, "%s%s%s", dir, sep ? "" : "\\", kIniName);
    const std::size_t len = std::strlen(path);
    if (len < sizeof g_szIniPath && Readable(path)) {
      std::memcpy(g_szIniPath, path, len + 1);
      return true;
    }
  }
  char here[32];
  std::snprintf(here, sizeof here, ".\\%s", kIniName);
  if (Readable(here)) {
    std::snprintf(g_szIniPath, sizeof g_szIniPath, "%s", here);
    return true;
  }
  return false;
}

int SwitchToMRVAndRestart() {
  funcQUORSetParamString(kParamMicrMethod, kMicrMethodMRV);
  return funcRK200Restart();
}

// Up to five identification tries, 1 ms apart: the model, or the last
// failure.
int IdentifyModel(int* model) {
  int r = 0;
  for (int i = 0; i < kIdentifyTries; ++i) {
    int family = 0;
    r = RK200GetScannerType(model, &family);
    if (r >= 0) return r;
    win::Sleep(1);
  }
  return r;
}

// The font "MICR Method" "YD" needs: "MICR: font", "MICR: Font" of
// "ACQ. SETUP", then "MICR: Font" of "Setup".
int IniMICRFont() {
  int font = static_cast<int>(win::GetPrivateProfileIntA("ACQ. SETUP", "MICR: font", 65535, g_szIniPath));
  if (font == 65535)
    font = static_cast<int>(win::GetPrivateProfileIntA("ACQ. SETUP", "MICR: Font", 65535, g_szIniPath));
  if (font == 65535)
    font = static_cast<int>(win::GetPrivateProfileIntA("Setup", "MICR: Font", 1, g_szIniPath));
  return font;
}

// The "MICR Method" choice after identification: models 200 and 205, and
// any model without an E13B font, decode on the device ("MRV"). Answers 0
// with the back end running, or the failed restart's result.
int ChooseMICRMethod(int model, bool lookUpFont) {
  if (funcMICRMethodIsYD() && (model == kModelRK200 || model == kModelRK205)) {
    if (const int r = SwitchToMRVAndRestart(); r != 0) return r;
  }
  if (funcMICRMethodIsYD() && funcGetParam(kParamMicrFont) == 0) {
    if (lookUpFont && IniMICRFont() == 1) {
      funcQUORSetParam(kParamMicrFont, 1);
    } else if (const int r = SwitchToMRVAndRestart(); r != 0) {
      return r;
    }
  }
  return 0;
}

// Starts the RK200 back end, its table selected from its connection on,
// and settles its "MICR Method". Answers 0 with the back end running, or
// the failure; a connection left open by a failed start is closed and the
// back end deselected.
int StartRK200(const ScannerBackEnd& table, bool lookUpFont, bool* identifyFailed) {
  int r = funcRK200Init(g_szIniPath, g_szCfgDir);
  if (r != 0) {
    funcRK200Disconnect();
    return r;
  }
  funcSelectBackEnd(&table);
  int model = kTypeUnknownModel;
  r = IdentifyModel(&model);
  if (r < 0) {
    funcRK200Exit();
    SelectNoFamily();
    *identifyFailed = true;
    return r;
  }
  r = ChooseMICRMethod(model, lookUpFont);
  if (r != 0) {
    funcRK200Disconnect();
    SelectNoFamily();
  }
  return r;
}

// Statistics and reporting, then the initialised mark.
int StartServices(bool logKivel) {
  if (funcGetParam(kParamStatistics) != 0) {
    const int r = funcStatisticsInit(g_iScannerType);
    if (r < 0) return r;
  }
  const int k = KivelInit();
  if (logKivel) funcTraceDetail("KivelInit => %d", k);
  g_bInitialised = true;
  return 1;
}

// The RK200 family connected: settings, status, identity, services. Any
// failure stops the back end again.
int FinishRK200(bool logKivel) {
  int adapter = 0, target = 0;
  int r = funcRK400GetIniFile(g_szIniPath, g_szCfgDir, &adapter, &target);
  if (r < 0) {
    funcRK200Exit();
    return r;
  }
  funcTraceDetail("After funcRK400GetIniFile");
  if (funcQuorStatus() < 0) {
    g_iScannerType = kStatusScannerMissing;
    funcRK200Exit();
    return g_iScannerType;
  }
  char serial[kSerialBuffer];
  int counterA = 0, counterB = 0;
  funcBackEnd().readIdentity(serial, &counterA, &counterB);
  r = StartServices(logKivel);
  if (r < 0) funcRK200Exit();
  return r;
}

// Every step of QUORInit after its guard, in order.
int Initialise() {
  if (std::strcmp(g_szIniPath, "NOINI") != 0 && !FindIni()) return kStatusNoIniFile;
  funcQUORSetParamString(kParamIniPath, g_szIniPath);
  funcTraceDetail("ini %s", g_szIniPath);
  funcTraceDetail("Cfg %s", g_szCfgDir);
  funcTraceDetail("DLL %s", g_szDllDir);

  int adapter = 0, target = 0;
  const int adapters = funcGetSCSISettings(g_szIniPath, g_szCfgDir, &g_iScannerType, &adapter, &target);
  if (adapters < 0) return adapters;
  funcTraceDetail("iNumAdapters %d, iScannerType %d", adapters, g_iScannerType);
  SelectNoFamily();

  if (const ScannerBackEnd* configured = funcRK200BackEndFor(g_iScannerType)) {
    bool identifyFailed = false;
    const int r = StartRK200(*configured, true, &identifyFailed);
    if (identifyFailed) return r;
    funcTraceDetail("After funcRK200Init");
    if (r == 0) return FinishRK200(true);
  }

  g_iScannerType = kStatusScannerMissing;
  funcTrace("Before funcLoadRK4DLL");
  CopyParam(g_szDllDir, kParamDllPath);
  g_iScannerType = funcRK400FindScanner(g_szIniPath, g_szDllDir, adapters, &adapter, &target);
  funcTrace("Mid iScannerType %d", g_iScannerType);

  if (g_iScannerType < 0) {
    // Nothing on SCSI: the RK200 family after all.
    funcUnLoadRK4DLL(3);
    bool identifyFailed = false;
    const int r = StartRK200(kRK200BackEnd, false, &identifyFailed);
    if (identifyFailed) return r;
    if (r != 0) {
      g_iScannerType = kStatusScannerMissing;
      return kStatusScannerMissing;
    }
    g_iScannerType = kTypeRK200;
    return FinishRK200(false);
  }

  funcSelectBackEnd(funcRK400BackEndFor(g_iScannerType));
  if (funcSetParam(kParamAdapterId, adapter) != 0 || funcSetParam(kParamTargetId, target) != 0) return kStatusInvalid;
  const int r = funcRK400GetIniFile(g_szIniPath, g_szCfgDir, &adapter, &target);
  if (r < 0) return r;
  char serial[kSerialBuffer];
  int counterA = 0, counterB = 0;
  funcBackEnd().readIdentity(serial, &counterA, &counterB);
  if (const int s = StartServices(false); s < 0) return s;
  if (funcBackEnd().deviceReadsCodeLine) funcQUORSetParamString(kParamMicrMethod, kMicrMethodMRV);
  funcTrace("Leaving QUORInit");
  return 1;
}

}  // namespace

// A failed initialisation leaves no file of its own: the device
// configuration file that its steps create (the RK200 start-up writes its
// firmware section into it, the store its keys) is removed again when it
// was not there before. The API log keeps the lines it was asked to keep.
extern "C" int QUORInit() {
  funcTrace("QUORInit Version %d", kApiVersion);
  if (g_bInitialised) return kStatusAlreadyInitialised;
  CopyParam(g_szIniPath, kParamIniPath);
  CopyParam(g_szCfgDir, kParamCfgPath);
  CopyParam(g_szDllDir, kParamDllPath);
  funcSetRK400CfgNames(g_szCfgDir);
  char cfgFile[256];
  std::snprintf(cfgFile, sizeof cfgFile, "%s", funcRK400CfgFile());
  if (g_cfgFolder.Take(cfgFile) == plat::FolderLock::kHeldElsewhere) {
    funcTrace("Configuration file %s in use", cfgFile);
    return kStatusConfigFileInUse;
  }
  const bool cfgExisted = win::_access(cfgFile, 0) == 0;
  // The first start of a process has no family selected yet; a later one
  // reads the SCSI settings with the family of the one before.
  if (!funcBackEndSelected()) SelectNoFamily();
  g_bInitialising = true;
  const int r = Initialise();
  g_bInitialising = false;
  if (r < 0) {
    if (!cfgExisted) win::remove(cfgFile);
    g_cfgFolder.Release();
  }
  return r;
}

extern "C" int QUORInitPath(const char* dllPath, const char* iniPath, const char* cfgPath) {
  funcTrace("QUORInitPath Called");
  auto store = [](int id, const char* path) {
    if (path != nullptr && path[0] != '\0' && std::strlen(path) <= 256) funcQUORSetParamString(id, path);
  };
  store(kParamIniPath, iniPath);
  store(kParamCfgPath, cfgPath);
  store(kParamDllPath, dllPath);
  return QUORInit();
}

extern "C" int QUORExit() {
  funcTrace("QUORExit Called");
  if (!g_bInitialised) return kStatusNotInitialised;
  const ScannerBackEnd& backEnd = funcBackEnd();
  if (g_iScannerModel == kModelRK440 && funcGetParam(kParamSorter) == 1 && funcGetParam(kParamSorterInput) == 1) {
    funcTrace("Before ZRNSetPocket");
    backEnd.setPocket(0);
    funcTrace("after ZRNSetPocket");
  }
  funcTrace("before funcRK200Disable()");
  funcTrace("before ZRNScanReleaseMemory");
  ZRNScanReleaseMemory();
  if (funcGetParam(kParamStatistics) != 0) {
    const int r = funcStatisticsExit(g_iScannerType);
    if (r < 0) return r;
  }
  funcTrace("before KivelExit()");
  KivelExit();
  funcTrace("after KivelExit()");
  funcTrace("before funcRK200Exit()");
  if (backEnd.disconnect != nullptr) backEnd.disconnect();
  funcTrace("before RKCloseScan()");
  if (backEnd.endSession != nullptr) {
    if (const int r = backEnd.endSession(); r != 0) return r;
  }
  funcTrace("before funcUnLoadRK4DLL");
  const int result = backEnd.unloadLibraries != nullptr ? backEnd.unloadLibraries() : 1;
  g_bInitialised = false;
  g_cfgFolder.Release();
  funcTrace("QUORExit -- done");
  funcWriteApiLog("EXIT");
  return result;
}

void funcResetInitState() {
  g_szIniPath[0] = g_szCfgDir[0] = g_szDllDir[0] = '\0';
  g_cfgFolder.Release();
}

int funcQuorStatus() {
  funcTrace("QuorStatus Called");
  const int r = funcBackEnd().status();
  funcTraceDetail("QuorStatus %d", r);
  return r;
}

extern "C" int QuorStatus() {
  if (!g_bInitialised) {
    funcTrace("QuorStatus Called");
    return kStatusNotInitialised;
  }
  return funcQuorStatus();
}

extern "C" int QUOREjectDocument() {
  funcTrace("QUOREjectDocument");
  return funcBackEnd().eject(0, 1);
}

extern "C" int QUOREjectDocumentEx(int mode, int kind) {
  funcTrace("QUOREjectDocument");
  return funcBackEnd().eject(mode, kind);
}

// The clear-document dispatch (funcRK400ClearDocument): the connected
// back end's clear-document run, on the models that have one.
extern "C" int QUORClearDocument() {
  funcTrace("QUORClearDocument");
  return funcBackEnd().clearDocument();
}

extern "C" int QUORShowScannerInfo() {
  if (!g_bInitialised) return kStatusNotInitialised;
  unsigned char adapter = static_cast<unsigned char>(funcGetParam(kParamAdapterId) & 0xFF);
  unsigned char target = static_cast<unsigned char>(funcGetParam(kParamTargetId) & 0xFF);
  char vendor[kScannerTextBuffer], product[kScannerTextBuffer], release[kScannerTextBuffer];
  QUORGetScannerInfo(&adapter, &target, vendor, product, release, 1);
  return 1;
}

// The "DisplayAbout" dialog of the module's resources, with its
// DisplayAboutProc (TRUE at the initialisation, 1 on OK or Cancel): the
// library carries no dialog of that name, so nothing is shown.
extern "C" int QUORDisplayAbout() { return 1; }
