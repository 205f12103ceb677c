// DLLSlotTable: RK4DLL.DLL and WNASPI32.DLL found on disk, loaded from
// exactly the file that was found, and their exports bound by name.
#include "devices/rk400/rk4dll.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/apilog.h"
#include "core/status_codes.h"
#include "platform/devices/rk4dll/rk4dll_shapes.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/paths.h"

namespace {

// The ASPI manager's two exports (the device library's are those of its
// interface, platform/devices/rk4dll/rk4dll_shapes.h).
using GetASPI32SupportInfoFn = win::DWORD (*)();
using SendASPI32CommandFn = win::DWORD (*)(void*);

using I = std::intptr_t;
using U8 = std::uint8_t;
using S16 = std::int16_t;
using W = win::WORD;

// Turns an integer argument back into the pointer type an export declares. The public calls take
// such arguments as intptr_t, which is wide enough to carry a pointer without loss.
template <class T>
T* P(I value) {
  return reinterpret_cast<T*>(value);
}

// The device library's exports in binding order: name, the shape of the
// export as the device library declares it (the slot is called through
// exactly that type), the call operation's parameters, and the arguments
// passed on in the export's own types.
#define RK4_EXPORTS(X, OWN)                                                                                 \
  X(scsi_tx_cmd, RKScsiTxCmdFn, (I a, I b, I c), (P<const win::BYTE>(a), P<const void>(b), static_cast<win::DWORD>(c))) \
  X(scsi_rx_cmd, RKScsiRxCmdFn, (I a, I b, I c), (P<const win::BYTE>(a), P<void>(b), static_cast<win::DWORD>(c)))       \
  X(wait_cmd_complete, RKWaitCmdCompleteFn, (), ())                                                         \
  X(RKScsiIdGetInfo, RKScsiIdGetInfoFn, (void* r), (static_cast<RKScsiInquiry*>(r)))                        \
  X(RKInit, RKInitFn, (const char* t, const char* c, S16 tg, S16 ad), (t, c, static_cast<W>(tg), static_cast<W>(ad))) \
  X(RKScannerInfo, RKScannerInfoFn, (), ())                                                                 \
  X(RKSetConfig, RKSetConfigFn, (S16 v), (static_cast<W>(v)))                                               \
  X(RKCalib, RKCalibFn, (S16 a, S16 b), (static_cast<W>(a), static_cast<W>(b)))                             \
  X(RKReadConfig, RKReadConfigFn, (I a, I b), (P<char>(a), static_cast<int>(b)))                            \
  X(RKUpdateFirmw, RKUpdateFirmwFn, (const char* f), (f))                                                   \
  X(RKReadCounters, RKReadCountersFn, (int* a, int* b), (a, b))                                             \
  X(RKReadSN, RKReadSNFn, (char* s), (s))                                                                   \
  X(RKOpenScan, RKOpenScanFn, (), ())                                                                       \
  X(RKCloseScan, RKCloseScanFn, (), ())                                                                     \
  X(RKScanDoc, RKScanDocFn, (const char* f, const char* r, char* c, int n, int g), (f, r, c, n, g))         \
  X(RKScanDocToMem, RKScanDocToMemFn, (void* f, void* r, int s, char* c, int n, int g),                    \
    (f, r, static_cast<win::DWORD>(s), c, n, g))                                                            \
  OWN(RKGetStatus, RKGetStatusFn, (std::uint32_t* s, std::uint32_t* e), ())                                 \
  X(RKClearErrors, RKClearErrorsFn, (), ())                                                                 \
  X(RKEject, RKEjectFn, (S16 p, S16 m), (static_cast<W>(p), static_cast<W>(m)))                             \
  X(RKUpdPrtString, RKUpdPrtStringFn, (S16 p, const std::uint16_t* t), (static_cast<W>(p), t))              \
  X(RKStringIJ, RKStringIJFn, (S16 p, const char* t, S16 n, U8 f), (static_cast<W>(p), t, static_cast<W>(n), f)) \
  X(RKUpdPrtBitmap, RKUpdPrtBitmapFn, (S16 r, const void* b), (static_cast<W>(r), static_cast<const win::BYTE*>(b))) \
  X(RKGetRIDO, RKGetRIDOFn, (I a1, I a2, I a3, I a4, I a5, I a6, I a7, I a8, I a9, I a10),                  \
    (P<int>(a1), P<int>(a2), P<int>(a3), P<int>(a4), P<int>(a5), P<int>(a6), P<int>(a7), P<int>(a8),        \
     P<int>(a9), P<int>(a10)))                                                                              \
  X(RKGetExtraRIDO, RKGetExtraRIDOFn,                                                                       \
    (I a1, I a2, I a3, I a4, I a5, I a6, I a7, I a8, I a9, I a10, I a11, I a12),                            \
    (P<int>(a1), P<int>(a2), P<int>(a3), P<int>(a4), P<int>(a5), P<int>(a6), P<int>(a7), P<int>(a8),        \
     P<int>(a9), P<int>(a10), P<int>(a11), P<int>(a12)))                                                    \
  X(RKSetDestinationPocket, RKSetDestinationPocketFn, (int p), (p))                                         \
  X(RKSetImageMemoryAcq, RKSetImageMemoryAcqFn, (I a), (static_cast<int>(a)))                               \
  X(RKReadFromMemory, RKReadFromMemoryFn, (I a), (static_cast<int>(a)))                                     \
  X(RKReadCodeline, RKReadCodelineFn, (I a, I b, I c), (P<char>(a), static_cast<int>(b), static_cast<int>(c))) \
  X(RKReadImageToFile, RKReadImageToFileFn, (I a, I b, I c),                                                \
    (P<const char>(a), static_cast<int>(b), static_cast<int>(c)))                                           \
  X(RKReadImageToMem, RKReadImageToMemFn, (I a, I b, I c, I d),                                             \
    (P<void>(a), static_cast<win::DWORD>(b), static_cast<int>(c), P<win::DWORD>(d)))                        \
  X(RKDwlPrinterFont, RKDwlPrinterFontFn, (const void* f), (static_cast<const win::BYTE*>(f)))              \
  X(RKClearPrintArea, RKClearPrintAreaFn, (I a, I b), (static_cast<int>(a), static_cast<int>(b)))           \
  X(RKGetParam, RKGetParamFn, (int w), (w))                                                                 \
  X(RKINITHandshake, RKINITHandshakeFn, (I a, I b), (static_cast<int>(a), static_cast<int>(b)))             \
  X(RKInquiryStatus, RKInquiryStatusFn, (I a, I b, U8 c, U8 d), (P<void>(a), static_cast<win::DWORD>(b), c, d)) \
  X(RKTracer, RKTracerFn, (I a, U8 b), (P<const char>(a), b))


// The two module handles and one typed pointer per export. A non-null handle stands for a library
// whose slots are all bound once loading has finished, and a null slot is what makes a call answer
// kStatusNoDeviceLibrary.
struct DLLSlotTable {
  win::HMODULE hASPI = nullptr;
  win::HMODULE hRK4 = nullptr;
  GetASPI32SupportInfoFn GetASPI32SupportInfo = nullptr;
  SendASPI32CommandFn SendASPI32Command = nullptr;
// The slot takes the export's own name, so g_dll.RKEject is the library's function while plain
// RKEject is the wrapper defined further down. RK4_SLOT is passed for both list arguments, so
// RKGetStatus gets a slot like the others.
#define RK4_SLOT(name, type, params, args) type name = nullptr;
  RK4_EXPORTS(RK4_SLOT, RK4_SLOT)
#undef RK4_SLOT
};

// The one table shared by the loader, the unloader and the call wrappers. Access is not locked, so
// unloading while another thread is inside a call would pull the code from under it.
DLLSlotTable g_dll;

constexpr const char* kAspiName = "WNASPI32.DLL";
constexpr const char* kRK4Name = "RK4DLL.DLL";
// The longest path accepted, without its terminator; buffers that receive a path therefore hold
// kProbePath + 1 bytes.
constexpr std::size_t kProbePath = 255;

// The length test keeps an empty string from being read at index -1. "C:\" answers true, so
// JoinPath adds no second backslash.
bool EndsWithSeparator(const char* s) {
  const std::size_t n = std::strlen(s);
  return n > 0 && (s[n - 1] == '\\' || s[n - 1] == '/');
}

// dir + "\" (unless present) + name, when it fits in 255 characters.
bool JoinPath(const char* dir, const char* name, char* out) {
  // Larger than the limit on purpose: a joined path cut off at 599 characters still measures more
  // than 255 and is refused, so a shortened name cannot be probed by mistake.
  char path[600];
  std::snprintf(path, sizeof path, "%s%s%s", dir, EndsWithSeparator(dir) ? "" : "\\", name);
  const std::size_t n = std::strlen(path);
  // Refusal leaves out untouched. A path of exactly 255 characters passes and fills 256 bytes with
  // its terminator.
  if (n > kProbePath) return false;
  std::memcpy(out, path, n + 1);
  return true;
}

// Opens the file read-only; true when it exists (the probe is closed).
bool Probe(const char* path) {
  const int fd = win::_open(path, win::oRdOnly | win::oBinary);
  // A file that exists but cannot be opened for reading counts as not found, and the search moves
  // on to the next place.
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
    // A given directory replaces the current one: when the file is not there, the search goes on
    // to the Windows directory without trying ".".
    if (JoinPath(directory, name, found) && Probe(found)) return true;
  } else if (JoinPath(".", name, found) && Probe(found)) {
    return true;
  }
  // The call answers 0 on failure and the size it needs when the buffer is too small, so both ends
  // of n are tested before dir is used. With 256 bytes, an answer of 300 skips this place.
  const win::UINT n = win::GetWindowsDirectoryA(dir, sizeof dir);
  if (n > 0 && n < sizeof dir && JoinPath(dir, name, found) && Probe(found)) return true;
  const win::UINT m = win::GetSystemDirectoryA(dir, sizeof dir);
  if (m > 0 && m < sizeof dir && JoinPath(dir, name, found) && Probe(found)) return true;
  // The module directory is a host path and is converted first, because the probe and the later
  // load take Windows-style paths. On a false result found may still hold the last path tried, so
  // callers use it on success alone.
  const std::string modules = plat::HostToWinPath(plat::ModuleDir());
  return JoinPath(modules.c_str(), name, found) && Probe(found);
}

// Handle values below 32 are error codes in the old LoadLibrary convention, so a non-null value
// such as 2 is a failure too.
bool HandleOk(win::HMODULE h) { return reinterpret_cast<std::uintptr_t>(h) >= 32; }

// Writes the slot even when the export is missing, leaving it null; undoing a partly bound table
// is left to the caller.
template <typename Fn>
bool Bind(win::HMODULE h, const char* name, Fn* slot) {
  *slot = reinterpret_cast<Fn>(win::GetProcAddress(h, name));
  return *slot != nullptr;
}

// Goes through the same export list as the table, so an export added to the list is cleared
// without a change here.
void ClearRK4Slots() {
#define RK4_CLEAR(name, type, params, args) g_dll.name = nullptr;
  RK4_EXPORTS(RK4_CLEAR, RK4_CLEAR)
#undef RK4_CLEAR
}

// Answers 1 with both exports bound, or -5 with hASPI null again, so a later call starts over from
// the search.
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
    // An error value from 1 to 31 must not stay in the handle: the null tests elsewhere would take
    // it for a loaded library and pass it to FreeLibrary.
    g_dll.hASPI = nullptr;
    return -5;
  }
  if (!Bind(g_dll.hASPI, "GetASPI32SupportInfo", &g_dll.GetASPI32SupportInfo) ||
      !Bind(g_dll.hASPI, "SendASPI32Command", &g_dll.SendASPI32Command)) {
    // Flag 2 also clears the first slot, which may have been bound before the second lookup
    // failed.
    funcUnLoadRK4DLL(2);
    return -5;
  }
  return 1;
}

}  // namespace

// The ASPI manager comes first, and without it the device library is not even looked for. Once
// both handles are set, repeated calls answer 1 without touching the disk.
int funcLoadRK4DLL(const char* directory) {
  if (g_dll.hASPI != nullptr && g_dll.hRK4 != nullptr) return 1;
  if (g_dll.hASPI == nullptr) {
    if (const int r = LoadAspi(); r < 0) return r;
  }
  // Reached with a device library kept from an earlier load, for instance after flag 2 freed the
  // ASPI manager alone and LoadAspi has just brought it back. Its slots are still bound, so
  // nothing is looked up again.
  if (g_dll.hRK4 != nullptr) return HandleOk(g_dll.hRK4) ? 1 : kStatusNoDeviceLibrary;

  char found[kProbePath + 1];
  if (!Find(directory, kRK4Name, found)) {
    if (funcLogLevel() >= 1) funcApiLogf("Cound Not Find %s", kRK4Name);
    // The ASPI manager stays loaded on this path, so the next call goes straight to the search for
    // the device library. The two failures below release both.
    g_dll.hRK4 = nullptr;
    return kStatusNoDeviceLibrary;
  }
  g_dll.hRK4 = win::LoadLibraryA(found);
  if (!HandleOk(g_dll.hRK4)) {
    // Nulled before the unload so that flag 3 frees the ASPI manager but skips this invalid
    // handle.
    g_dll.hRK4 = nullptr;
    funcUnLoadRK4DLL(3);
    return kStatusNoDeviceLibrary;
  }
  // Binding stops at the first missing export, so the slots are emptied beforehand to leave the
  // ones not reached null.
  ClearRK4Slots();
  bool bound = true;
// #name makes the lookup string from the list entry, so an entry must be spelled exactly like the
// export. After one failure, bound short-circuits the remaining lookups.
#define RK4_BIND(name, type, params, args) bound = bound && Bind(g_dll.hRK4, #name, &g_dll.name);
  RK4_EXPORTS(RK4_BIND, RK4_BIND)
#undef RK4_BIND
  if (!bound) {
    // One missing export rejects the whole library, so callers do not meet a device where some
    // calls work and others answer -643.
    funcUnLoadRK4DLL(3);
    return kStatusNoDeviceLibrary;
  }
  return 1;
}

// The flags combine: 3 frees both. A library that is not loaded is skipped, which makes repeated
// calls harmless and lets the failure paths above use it at any stage.
int funcUnLoadRK4DLL(int flags) {
  if ((flags & 2) && g_dll.hASPI != nullptr) {
    g_dll.GetASPI32SupportInfo = nullptr;
    g_dll.SendASPI32Command = nullptr;
    win::FreeLibrary(g_dll.hASPI);
    g_dll.hASPI = nullptr;
  }
  if ((flags & 1) && g_dll.hRK4 != nullptr) {
    // Slots are emptied before the module goes, so none is left pointing into unloaded code.
    ClearRK4Slots();
    win::FreeLibrary(g_dll.hRK4);
    g_dll.hRK4 = nullptr;
  }
  return 1;
}

bool funcRK4DLLLoaded() { return g_dll.hRK4 != nullptr; }

int GetASPI32SupportInfo() {
  if (g_dll.GetASPI32SupportInfo == nullptr) return kStatusNoDeviceLibrary;
  // The mask drops the upper half: 0x00020104 answers 0x0104, or 260. The result is therefore not
  // negative when the manager is loaded and cannot be confused with the error status.
  return static_cast<int>(g_dll.GetASPI32SupportInfo() & 0xFFFF);
}

// Defines the public function for a list entry: test the slot, convert the arguments, call.
// RKEject(1, -1) becomes g_dll.RKEject(1, 0xFFFF), the same 16 bits seen as an unsigned word.
#define RK4_CALL(name, type, params, args)                    \
  int name params {                                           \
    if (g_dll.name == nullptr) return kStatusNoDeviceLibrary; \
    return g_dll.name args;                                   \
  }
// Expands to nothing because RKGetStatus is written by hand below; generating it as well would
// define it twice.
#define RK4_OWN_CALL(name, type, params, args)
RK4_EXPORTS(RK4_CALL, RK4_OWN_CALL)
#undef RK4_OWN_CALL
#undef RK4_CALL

// The status words are 16 bits wide at the device; what it wrote is
// handed on whatever the result (a failed read may still fill them).
int RKGetStatus(std::uint32_t* status, std::uint32_t* errors) {
  // The caller's words are left unchanged on this path, so they carry no status when the result is
  // -643.
  if (g_dll.RKGetStatus == nullptr) return kStatusNoDeviceLibrary;
  // The locals start from the caller's values, so a word the device does not write comes back as
  // its own low 16 bits: 0x12345 returns as 0x2345. Passing the 32-bit variables directly would
  // leave their upper halves stale.
  W s = status != nullptr ? static_cast<W>(*status) : 0, e = errors != nullptr ? static_cast<W>(*errors) : 0;
  // A null argument is passed on as null, so a caller can ask for one word without the other.
  const int r = g_dll.RKGetStatus(status != nullptr ? &s : nullptr, errors != nullptr ? &e : nullptr);
  if (status != nullptr) *status = s;
  if (errors != nullptr) *errors = e;
  return r;
}

// Only the low byte selects the text: 0x0182 gives 130, "SCSI Device not installed", and -1 gives
// 255, "Unknown Error". That first text is the longest here, 26 bytes with its terminator.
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
  // The copy is unbounded and relies on the caller's buffer size; a null buffer is skipped and
  // null is answered.
  if (buffer != nullptr) std::strcpy(buffer, text);
  return buffer;
}
