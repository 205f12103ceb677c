// DLLSlotTable: RK4DLL.DLL and WNASPI32.DLL found on disk, loaded from
// exactly the file that was found, and their exports bound by name.
#include "devices/rk400/rk4dll.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/apilog.h"
#include "core/scanner_models.h"
#include "core/state.h"
#include "core/status.h"
#include "core/status_codes.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/paths.h"

namespace {

using I = std::intptr_t;
using U8 = std::uint8_t;
using S16 = std::int16_t;

// The device library's exports in binding order: name, parameters, the
// argument list passed on.
#define RK4_EXPORTS(X)                                                                          \
  X(scsi_tx_cmd, (I a, I b, I c), (a, b, c))                                                   \
  X(scsi_rx_cmd, (I a, I b, I c), (a, b, c))                                                   \
  X(wait_cmd_complete, (), ())                                                                 \
  X(RKScsiIdGetInfo, (void* r), (r))                                                           \
  X(RKInit, (const char* t, const char* c, S16 tg, S16 ad), (t, c, tg, ad))                    \
  X(RKScannerInfo, (), ())                                                                     \
  X(RKSetConfig, (S16 v), (v))                                                                 \
  X(RKCalib, (S16 a, S16 b), (a, b))                                                           \
  X(RKReadConfig, (I a, I b), (a, b))                                                          \
  X(RKUpdateFirmw, (const char* f), (f))                                                       \
  X(RKReadCounters, (int* a, int* b), (a, b))                                                  \
  X(RKReadSN, (char* s), (s))                                                                  \
  X(RKOpenScan, (), ())                                                                        \
  X(RKCloseScan, (), ())                                                                       \
  X(RKScanDoc, (const char* f, const char* r, char* c, int n, int g), (f, r, c, n, g))         \
  X(RKScanDocToMem, (void* f, void* r, int s, char* c, int n, int g), (f, r, s, c, n, g))      \
  X(RKGetStatus, (std::uint32_t* s, std::uint32_t* e), (s, e))                                 \
  X(RKClearErrors, (), ())                                                                     \
  X(RKEject, (S16 p, S16 m), (p, m))                                                           \
  X(RKUpdPrtString, (S16 p, const std::uint16_t* t), (p, t))                                   \
  X(RKStringIJ, (S16 p, const char* t, S16 n, U8 f), (p, t, n, f))                             \
  X(RKUpdPrtBitmap, (S16 r, const void* b), (r, b))                                            \
  X(RKGetRIDO, (I a1, I a2, I a3, I a4, I a5, I a6, I a7, I a8, I a9, I a10),                  \
    (a1, a2, a3, a4, a5, a6, a7, a8, a9, a10))                                                 \
  X(RKGetExtraRIDO,                                                                            \
    (I a1, I a2, I a3, I a4, I a5, I a6, I a7, I a8, I a9, I a10, I a11, I a12),               \
    (a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12))                                       \
  X(RKSetDestinationPocket, (int p), (p))                                                      \
  X(RKSetImageMemoryAcq, (I a), (a))                                                           \
  X(RKReadFromMemory, (I a), (a))                                                              \
  X(RKReadCodeline, (I a, I b, I c), (a, b, c))                                                \
  X(RKReadImageToFile, (I a, I b, I c), (a, b, c))                                             \
  X(RKReadImageToMem, (I a, I b, I c, I d), (a, b, c, d))                                      \
  X(RKDwlPrinterFont, (const void* f), (f))                                                    \
  X(RKClearPrintArea, (I a, I b), (a, b))                                                      \
  X(RKGetParam, (int w), (w))                                                                  \
  X(RKINITHandshake, (I a, I b), (a, b))                                                       \
  X(RKInquiryStatus, (I a, I b, U8 c, U8 d), (a, b, c, d))                                     \
  X(RKTracer, (I a, U8 b), (a, b))

#define RK4_TYPE(name, params, args) using name##Fn = int(*) params;
RK4_EXPORTS(RK4_TYPE)
#undef RK4_TYPE

using GetASPI32SupportInfoFn = std::uint32_t (*)();
using SendASPI32CommandFn = std::uint32_t (*)(void*);

struct DLLSlotTable {
  win::HMODULE hASPI = nullptr;
  win::HMODULE hRK4 = nullptr;
  GetASPI32SupportInfoFn GetASPI32SupportInfo = nullptr;
  SendASPI32CommandFn SendASPI32Command = nullptr;
#define RK4_SLOT(name, params, args) name##Fn name = nullptr;
  RK4_EXPORTS(RK4_SLOT)
#undef RK4_SLOT
};

DLLSlotTable g_dll;

constexpr const char* kAspiName = "WNASPI32.DLL";
constexpr const char* kRK4Name = "RK4DLL.DLL";
constexpr std::size_t kProbePath = 255;

bool EndsWithSeparator(const char* s) {
  const std::size_t n = std::strlen(s);
  return n > 0 && (s[n - 1] == '\\' || s[n - 1] == '/');
}

// dir + "\" (unless present) + name, when it fits in 255 characters.
bool JoinPath(const char* dir, const char* name, char* out) {
  char path[600];
  std::snprintf(path, sizeof path, "%s%s%s", dir, EndsWithSeparator(dir) ? "" : "\\", name);
  const std::size_t n = std::strlen(path);
  if (n > kProbePath) return false;
  std::memcpy(out, path, n + 1);
  return true;
}

// Opens the file read-only; true when it exists (the probe is closed).
bool Probe(const char* path) {
  const int fd = win::_open(path, win::oRdOnly | win::oBinary);
  if (fd < 0) return false;
  win::_close(fd);
  return true;
}

// The first place that holds the file: the directory (when given, else
// the current one), the Windows directory, the system directory, and last
// the module directory, where the device stand-ins are installed beside
// the library (the program's own folder, which the system's search order
// on the original platform took before the others). The answer is a name
// with a directory part, so that exactly that file is loaded.
bool Find(const char* directory, const char* name, char* found) {
  char dir[256];
  if (directory != nullptr && directory[0] != '\0') {
    if (JoinPath(directory, name, found) && Probe(found)) return true;
  } else if (JoinPath(".", name, found) && Probe(found)) {
    return true;
  }
  const win::UINT n = win::GetWindowsDirectoryA(dir, sizeof dir);
  if (n > 0 && n < sizeof dir && JoinPath(dir, name, found) && Probe(found)) return true;
  const win::UINT m = win::GetSystemDirectoryA(dir, sizeof dir);
  if (m > 0 && m < sizeof dir && JoinPath(dir, name, found) && Probe(found)) return true;
  const std::string modules = plat::HostToWinPath(plat::ModuleDir());
  return JoinPath(modules.c_str(), name, found) && Probe(found);
}

bool HandleOk(win::HMODULE h) { return reinterpret_cast<std::uintptr_t>(h) >= 32; }

template <typename Fn>
bool Bind(win::HMODULE h, const char* name, Fn* slot) {
  *slot = reinterpret_cast<Fn>(win::GetProcAddress(h, name));
  return *slot != nullptr;
}

void ClearRK4Slots() {
#define RK4_CLEAR(name, params, args) g_dll.name = nullptr;
  RK4_EXPORTS(RK4_CLEAR)
#undef RK4_CLEAR
}

int LoadAspi() {
  char found[kProbePath + 1];
  // The ASPI manager is looked for by its bare name (the current
  // directory), then in the Windows and system directories.
  if (!Find(nullptr, kAspiName, found)) {
    if (funcLogLevel() >= 1) funcApiLogf("Cound Not Find %s", kAspiName);
    g_dll.hASPI = nullptr;
    return -5;
  }
  g_dll.hASPI = win::LoadLibraryA(found);
  if (!HandleOk(g_dll.hASPI)) {
    g_dll.hASPI = nullptr;
    return -5;
  }
  if (!Bind(g_dll.hASPI, "GetASPI32SupportInfo", &g_dll.GetASPI32SupportInfo) ||
      !Bind(g_dll.hASPI, "SendASPI32Command", &g_dll.SendASPI32Command)) {
    funcUnLoadRK4DLL(2);
    return -5;
  }
  return 1;
}

}  // namespace

int funcLoadRK4DLL(const char* directory) {
  if (g_dll.hASPI != nullptr && g_dll.hRK4 != nullptr) return 1;
  if (g_dll.hASPI == nullptr) {
    if (const int r = LoadAspi(); r < 0) return r;
  }
  if (g_dll.hRK4 != nullptr) return HandleOk(g_dll.hRK4) ? 1 : kStatusNoDeviceLibrary;

  char found[kProbePath + 1];
  if (!Find(directory, kRK4Name, found)) {
    if (funcLogLevel() >= 1) funcApiLogf("Cound Not Find %s", kRK4Name);
    g_dll.hRK4 = nullptr;
    return kStatusNoDeviceLibrary;
  }
  g_dll.hRK4 = win::LoadLibraryA(found);
  if (!HandleOk(g_dll.hRK4)) {
    g_dll.hRK4 = nullptr;
    funcUnLoadRK4DLL(3);
    return kStatusNoDeviceLibrary;
  }
  ClearRK4Slots();
  bool bound = true;
#define RK4_BIND(name, params, args) bound = bound && Bind(g_dll.hRK4, #name, &g_dll.name);
  RK4_EXPORTS(RK4_BIND)
#undef RK4_BIND
  if (!bound) {
    funcUnLoadRK4DLL(3);
    return kStatusNoDeviceLibrary;
  }
  return 1;
}

int funcUnLoadRK4DLL(int flags) {
  if ((flags & 2) && g_dll.hASPI != nullptr) {
    g_dll.GetASPI32SupportInfo = nullptr;
    g_dll.SendASPI32Command = nullptr;
    win::FreeLibrary(g_dll.hASPI);
    g_dll.hASPI = nullptr;
  }
  if ((flags & 1) && g_dll.hRK4 != nullptr) {
    ClearRK4Slots();
    win::FreeLibrary(g_dll.hRK4);
    g_dll.hRK4 = nullptr;
  }
  return 1;
}

bool funcRK4DLLLoaded() { return g_dll.hRK4 != nullptr; }

int funcRK4Status(int deviceCode) {
  if (funcIsRK200Type(g_iScannerType)) return funcRK4ConvertStatus(deviceCode);
  return funcConvertStatus(deviceCode);
}

int GetASPI32SupportInfo() {
  if (g_dll.GetASPI32SupportInfo == nullptr) return kStatusNoDeviceLibrary;
  return static_cast<int>(g_dll.GetASPI32SupportInfo() & 0xFFFF);
}

#define RK4_CALL(name, params, args)                     \
  int name params {                                      \
    if (g_dll.name == nullptr) return kStatusNoDeviceLibrary;     \
    return g_dll.name args;                              \
  }
RK4_EXPORTS(RK4_CALL)
#undef RK4_CALL

char* funcASPIStatusText(int status, char* buffer) {
  const char* text = "Unknown Error";
  switch (status & 0xFF) {
    case 0: text = "Pending"; break;
    case 1: text = "Connected"; break;
    case 2: text = "Aborted"; break;
    case 3: text = "Aborted and Failed"; break;
    case 4: text = "General Error"; break;
    case 128: text = "Invalid ASPI command"; break;
    case 129: text = "Invalid host number"; break;
    case 130: text = "SCSI Device not installed"; break;
    case 224: text = "Invalid parameter set"; break;
    case 225: text = "ASPI Manager too old"; break;
    case 226: text = "Unsupported Windows Mode"; break;
    case 227: text = "No ASPI Manager Found"; break;
    case 228: text = "Failed to init ASPI"; break;
    case 229: text = "No Resources Avail"; break;
    case 230: text = "Buffer Size too big"; break;
    default: break;
  }
  if (buffer != nullptr) std::strcpy(buffer, text);
  return buffer;
}
