// RK200 connection: firmware names for the driver, open, event
// registration, the ready wait; disconnect, disable and reload.
#include "devices/rk200/rk200_connect.h"

#include <cstdio>
#include <cstring>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/status.h"
#include "core/status_codes.h"
#include "core/text_copy.h"
#include "core/waits.h"
#include "devices/rk200/rk200_bits.h"
#include "devices/rk200/rk200_config.h"
#include "devices/rk200/rk200_device.h"
#include "devices/rk200/rk200_events.h"
#include "devices/rk200/rk200_micr_raw.h"
#include "devices/rk200/rk200_session.h"
#include "devices/rk200/rk200_status.h"
#include "devices/micr_verify_settings.h"
#include "imaging/dib_output.h"
#include "platform/clock.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "recognition/ocr_verify.h"

namespace {

using rk200::S;

// Opens, restarts and closes the connection to the RK200 driver. funcRK200Init writes the firmware
// file names and hands them to the driver, opens the device, registers the event callbacks and
// then polls for up to 15 seconds until a callback or the status flags report it ready.
// funcRK200Exit undoes this in reverse: it waits for a running scan, stops scanning, removes the
// callbacks and closes. The steps share the session behind S(), whose iInitStatus is set by the
// ready callbacks as well as by the polling loop.
constexpr win::DWORD kReadyWait = 15000;
constexpr win::DWORD kReadyPoll = 10;
constexpr const char* kDriverSection = "RK220 DRIVER";
// A second bound on the walk over the string rows, beside their closing -1 row.
constexpr std::size_t kMaxStringRows = 20;

// The captured images' code lines are checked optically by recognition,
// combined under the settings as they stand when the image is output.
int CheckBW(const RawImage* image, char* codeLine, const CodeLineCheckSettings& settings) {
  return funcOCRMICRVerifyBW(image, codeLine, settings, funcReadMICRVerifySettings());
}
int CheckGray(const RawImage* image, char* codeLine, const CodeLineCheckSettings& settings) {
  return funcOCRMICRVerifyGray(image, codeLine, settings, funcReadMICRVerifySettings());
}
int CheckDIBBits(const std::uint8_t* rows, int width, int height, int stride, int bitsPerPixel, int dpi,
                 char* codeLine, const CodeLineCheckSettings& settings) {
  return funcOCRMICRVerifyDIBBits(rows, width, height, stride, bitsPerPixel, dpi, codeLine, settings,
                                  funcReadMICRVerifySettings());
}
// Lives at namespace scope, so the pointer given to funcSetCodeLineImageCheck stays valid after
// funcRK200Init returns.
constexpr CodeLineImageCheck kImageCheck = {CheckBW, CheckGray, CheckDIBBits};

bool EndsWithSeparator(const char* s) {
  // The length is tested before the last character is read, so an empty string answers false.
  const std::size_t n = std::strlen(s);
  return n > 0 && (s[n - 1] == '\\' || s[n - 1] == '/');
}

// The driver configuration file: "rk4cfg.tmp" in the configuration
// directory when it is given and short enough, else ".\rk4cfg.tmp".
void DriverConfigFile(const char* cfgDir, char* out, std::size_t size) {
  // The 11 stands for a separator and the 10 characters of "rk4cfg.tmp". A directory of 244
  // characters gives 255 and still fits with its NUL; one of 245 falls back to the current
  // directory.
  if (cfgDir != nullptr && cfgDir[0] != '\0' && std::strlen(cfgDir) + 11 < 256) {
    std::snprintf(out, size, "%s%srk4cfg.tmp", cfgDir, EndsWithSeparator(cfgDir) ? "" : "\\");
  } else {
    funcCopyText(out, size, ".\\rk4cfg.tmp");
  }
}

// Writes the firmware file of every "Firmware File" row into the driver
// configuration file and hands it to the driver.
void ConfigureFirmware(const char* iniPath, const char* cfgDir) {
  char sysDir[256];
  const win::UINT n = win::GetSystemDirectoryA(sysDir, sizeof sysDir);
  // 0 means the call failed, and a value of the buffer size or more means the path did not fit.
  // Either way the driver gets no firmware configuration here, and funcRK200Init still goes on to
  // open the device.
  if (n == 0 || n >= sizeof sysDir) return;
  char base[300];
  std::snprintf(base, sizeof base, "%s%sdrivers\\", sysDir, EndsWithSeparator(sysDir) ? "" : "\\");
  char driverFile[256];
  DriverConfigFile(cfgDir, driverFile, sizeof driverFile);

  RK200ConfigStringRow* rows = funcRK200ConfigStringRows();
  for (std::size_t i = 0; i < kMaxStringRows && rows[i].id != -1; ++i) {
    RK200ConfigStringRow& row = rows[i];
    if (row.id != kParamFirmwareFile) continue;
    char def[256];
    // A default path that would not fit with its NUL skips the row, which keeps the unchecked copy
    // and strcat below within def.
    if (std::strlen(base) + std::strlen(row.def) >= sizeof def) continue;
    std::memcpy(def, base, std::strlen(base) + 1);
    std::strcat(def, row.def);
    char name[256];
    const ParamStringRow* param = funcFindParamStringRow(kParamFirmwareFile);
    // The parameter comes first, then the ini file's "Firmware File", then the default path under
    // the system's drivers directory.
    if (param != nullptr && param->value[0] != '\0') {
      funcCopyText(name, param->value);
    } else {
      win::GetPrivateProfileStringA("ACQ. SETUP", "Firmware File", def, name, sizeof name,
                                    iniPath != nullptr ? iniPath : "");
    }
    // Capitalised because funcFirmwareName compares the model tags with their case.
    for (char* c = name; *c != '\0'; ++c)
      if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    if (std::strcmp(name, def) != 0)
      funcFirmwareName(row.key, name, row.value, sizeof row.value);
    else
      funcCopyText(row.value, name);
    win::WritePrivateProfileStringA(kDriverSection, row.key, row.value, driverFile);
  }
  // Called after the loop, so that the rows are in the file before the driver is pointed to it.
  RK2ConfigureDriver(driverFile, kDriverSection);
}

// Registers one event; a failure becomes the pending status.
void Register(int event, RK2EventFunction fn, int* pending) {
  // A success does not clear an earlier failure, and of several failures the last one remains.
  if (RK2SetEventFunctions(S().dwDeviceID, event, fn) <= 0) *pending = funcRK200LastError();
}

void CloseConnection() {
  // The callbacks are removed while the device id is still open. Results are ignored, because this
  // is used where funcRK200Init is already giving up with its own status.
  for (int e = 0; e < kRK2EventCount; ++e) RK2SetEventFunctions(S().dwDeviceID, e, nullptr);
  RK2CloseConnection(S().dwDeviceID);
  S().bConnected = false;
  S().iEnableScan = 0;
}

}  // namespace

void cbDeviceReady(std::uintptr_t, std::uintptr_t) { S().iInitStatus = 1; }
void cbDeviceNotReady(std::uintptr_t, std::uintptr_t) { S().iInitStatus = 0; }

int funcRK200Init(const char* iniPath, const char* cfgDir) {
  funcTrace("funcRK200Init");
  int pending = 0;
  win::DWORD status = 0, errors = 0;

  ConfigureFirmware(iniPath, cfgDir);

  funcTrace("Before RK2OpenConnection");
  S().dwDeviceID = RK2OpenConnection(1, 0, 0);
  funcTrace("After RK2OpenConnection");
  funcTrace("dwDevice ID = %d", static_cast<int>(S().dwDeviceID));
  // Nothing has been registered or marked as connected yet, so there is nothing to undo.
  if (S().dwDeviceID == 0) return funcRK200LastError();
  S().bConnected = true;
  funcRK200InstallMICRReaders();
  funcSetCodeLineImageCheck(&kImageCheck);
  // Cleared before the callbacks are registered. Done later, it could wipe out a ready event that
  // had already arrived.
  S().iInitStatus = 0;
  S().iEnableScan = 0;
  // A new connection knows no configuration, so the image resolution comes from the parameter
  // again until the next load.
  funcRK200ForgetLoaded();

  Register(kRK2EventDeviceReady, cbDeviceReady, &pending);
  Register(kRK2EventDeviceNotReady, cbDeviceNotReady, &pending);
  Register(kRK2EventStatusChange, cbStatusChange, &pending);
  // Just one source of the code line is registered: the raw signal for this method, otherwise the
  // finished code line.
  if (funcMICRMethodIsYD())
    Register(kRK2EventMICRRaw, cbMICRRaw, &pending);
  else
    Register(kRK2EventCodeline, cbMICR, &pending);
  Register(kRK2EventFrontImage, cbFrontImage, &pending);
  Register(kRK2EventRearImage, cbRearImage, &pending);

  const win::DWORD start = win::GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 4294967290 to 10 it gives
  // 16.
  while (S().iInitStatus == 0 && win::GetTickCount() - start < kReadyWait) {
    // Messages are handled during the wait, so the calling thread's windows do not stand still for
    // up to 15 seconds.
    funcPumpMessages();
    win::Sleep(kReadyPoll);
    funcTraceDetail("RK2GetStatus");
    const win::BOOL ok = RK2GetStatus(S().dwDeviceID, &status, &errors);
    funcTraceDetail("5: RK2GetStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x, TickCount = %ld",
                 ok, status, errors, static_cast<long>(win::GetTickCount()));
    // Only the low byte of the driver's answer counts as its result, here and in the other checks
    // of this kind.
    if ((ok & 0xFF) == 0)
      pending = funcRK200LastError();
    else if (status & kRK200DeviceReady)
      S().iInitStatus = 1;
  }
  funcTrace("Initialized");
  funcTrace("iInitStatus = %d, iStatus = %d", S().iInitStatus, pending);
  // Below this point the wait ran out without any error being collected, so the device is asked
  // once more before it is reported missing.
  if (S().iInitStatus != 0 || pending != 0) return pending;

  if (funcGetStatus(S().dwDeviceID) < 0) {
    CloseConnection();
    return kStatusScannerMissing;
  }
  const win::BOOL ok = RK2GetStatus(S().dwDeviceID, &status, &errors);
  funcTrace("6: RK2GetStatus bReturn %d, dwStatusFlag %x, dwErrorFlag %x", ok, status, errors);
  if ((ok & 0xFF) == 0) {
    CloseConnection();
    return kStatusScannerMissing;
  }
  if (status & kRK200DeviceReady) {
    S().iInitStatus = 1;
    return 0;
  }
  return kStatusScannerMissing;
}

int funcRK200Restart() {
  // The result of closing is dropped; the caller gets the status of the new connection.
  funcRK200Exit();
  return funcRK200Init(funcGetParamString(kParamIniPath), funcGetParamString(kParamCfgPath));
}

void funcRK200Disconnect() {
  if (S().bConnected) funcRK200Exit();
}

int funcRK200Exit() {
  funcTraceDetail("funcRK200Exit");
  const win::DWORD imageWait = funcImageWait();
  const win::DWORD start = win::GetTickCount();
  while (S().iScanInProgress != 0 && win::GetTickCount() - start < imageWait) win::Sleep(1);
  funcTraceDetail("funcRK200Exit After Wait");
  // Makes a second call harmless: with no connection there is nothing to stop or close, and the
  // answer is 0.
  if (!S().bConnected) return 0;

  int result = 0;
  if (S().iEnableScan != 0) {
    funcTraceDetail("RK2DisableScan");
    // Cleared before the driver is told to stop, so the session no longer shows scanning as
    // enabled while the call runs.
    S().iEnableOK = 0;
    if ((RK2DisableScan(S().dwDeviceID) & 0xFF) == 0) result = funcRK200LastError();
    S().iEnableScan = 0;
  }
  funcTraceDetail("RK2SetEventFunctions to NULL");
  // A failure is noted but does not stop the sequence. The connection is still closed below, and
  // the last failure is the one returned.
  for (int e = 0; e < kRK2EventCount; ++e)
    if (RK2SetEventFunctions(S().dwDeviceID, e, nullptr) <= 0) result = funcRK200LastError();
  funcTraceDetail("RK2CloseConnection");
  if ((RK2CloseConnection(S().dwDeviceID) & 0xFF) == 0) result = funcRK200LastError();
  S().bConnected = false;
  win::Sleep(10);
  return result;
}
