// The test stand-in for RK4DLL.DLL: answers from the state the test sets.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tests/devices/rk400/fake_rk4dll.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using I = std::intptr_t;
using U8 = std::uint8_t;
using S16 = std::int16_t;

#ifdef FAKE_RK4_NO_TRACER
constexpr const char* kVariant = "no RKTracer";
#else
constexpr const char* kVariant = "full";
#endif

FakeRK4State g_state = {kVariant, {}, 0, 0, "SN0001", 0, {120, 3456}, 0, 0, 0, 0, ""};

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  const std::size_t used = std::strlen(g_state.trace);
  std::snprintf(g_state.trace + used, sizeof g_state.trace - used, "%s%s", used ? " " : "", line);
}

}  // namespace

EXPORT FakeRK4State* FakeRK4Control() { return &g_state; }

EXPORT int RKScsiIdGetInfo(void* record) {
  auto* r = static_cast<unsigned char*>(record);
  Trace("RKScsiIdGetInfo(%d,%d)", r[0], r[1]);
  for (int i = 0; i < g_state.unitCount; ++i) {
    const FakeRK4Unit& u = g_state.units[i];
    if (u.adapter != r[0] || u.target != r[1]) continue;
    std::memcpy(r + 2, u.vendor, 32);
    std::memcpy(r + 34, u.product, 32);
    std::memcpy(r + 66, u.release, 32);
    return 0;
  }
  return -1;
}

EXPORT int RKInit(const char* tmp, const char* cfg, S16 target, S16 adapter) {
  Trace("RKInit(%s,%s,%d,%d)", tmp, cfg, target, adapter);
  return g_state.initResult;
}
EXPORT int RKSetConfig(S16 v) {
  Trace("RKSetConfig(%d)", v);
  return g_state.setConfigResult;
}
EXPORT int RKClearErrors() {
  Trace("RKClearErrors");
  return g_state.clearErrorsResult;
}
EXPORT int RKGetParam(int which) {
  Trace("RKGetParam(%d)", which);
  return g_state.getParam0;
}
EXPORT int RKReadSN(char* buffer) {
  Trace("RKReadSN");
  std::strcpy(buffer, g_state.serial);
  return g_state.readSNResult;
}
EXPORT int RKReadCounters(int* a, int* b) {
  Trace("RKReadCounters");
  *a = g_state.counters[0];
  *b = g_state.counters[1];
  return 0;
}
EXPORT int RKGetStatus(std::uint32_t* s, std::uint32_t* e) {
  Trace("RKGetStatus");
  *s = 0x400;
  *e = 0;
  return g_state.statusResult;
}
EXPORT int RKEject(S16 pocket, S16 mode) {
  Trace("RKEject(%d,%d)", pocket, mode);
  return 0;
}
EXPORT int RKStringIJ(S16 position, const char* text, S16 length, U8 flag) {
  Trace("RKStringIJ(%d,%s,%d,%d)", position, text, length, flag);
  return 0;
}
EXPORT int RKOpenScan() {
  Trace("RKOpenScan");
  return 0;
}
EXPORT int RKCloseScan() {
  Trace("RKCloseScan");
  return 0;
}

// The exports the library binds without calling.
EXPORT int scsi_tx_cmd(I, I, I) { return 0; }
EXPORT int scsi_rx_cmd(I, I, I) { return 0; }
EXPORT int wait_cmd_complete() { return 0; }
EXPORT int RKScannerInfo() { return 0; }
EXPORT int RKCalib(S16, S16) { return 0; }
EXPORT int RKReadConfig(I, I) { return 0; }
EXPORT int RKUpdateFirmw(const char*) { return 1; }
EXPORT int RKScanDoc(const char*, const char*, char*, int, int) { return 62000; }
EXPORT int RKScanDocToMem(void*, void*, int, char*, int, int) { return 62000; }
EXPORT int RKUpdPrtString(S16, const std::uint16_t*) { return 0; }
EXPORT int RKUpdPrtBitmap(S16, const void*) { return 0; }
EXPORT int RKGetRIDO(I, I, I, I, I, I, I, I, I, I) { return 0; }
EXPORT int RKGetExtraRIDO(I, I, I, I, I, I, I, I, I, I, I, I) { return 0; }
EXPORT int RKSetDestinationPocket(int) { return 0; }
EXPORT int RKSetImageMemoryAcq(I) { return 0; }
EXPORT int RKReadFromMemory(I) { return 0; }
EXPORT int RKReadCodeline(I, I, I) { return 0; }
EXPORT int RKReadImageToFile(I, I, I) { return 0; }
EXPORT int RKReadImageToMem(I, I, I, I) { return 0; }
EXPORT int RKDwlPrinterFont(const void*) { return 0; }
EXPORT int RKClearPrintArea(I, I) { return 0; }
EXPORT int RKINITHandshake(I, I) { return 0; }
EXPORT int RKInquiryStatus(I, I, U8, U8) { return 0; }
#ifndef FAKE_RK4_NO_TRACER
EXPORT int RKTracer(I, U8) { return 0; }
#endif
