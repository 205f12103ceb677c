// The test stand-in for RK4DLL.DLL: answers from the state the test sets.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/devices/rk4dll/rk4dll_shapes.h"
#include "tests/devices/rk400/fake_rk4dll.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The device library's own shapes (platform/devices/rk4dll/rk4dll_shapes.h).
using U8 = std::uint8_t;
using W = std::uint16_t;
using D = std::uint32_t;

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

EXPORT int RKScsiIdGetInfo(RKScsiInquiry* inquiry) {
  void* record = inquiry;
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

EXPORT int RKInit(const char* tmp, const char* cfg, W target, W adapter) {
  Trace("RKInit(%s,%s,%d,%d)", tmp, cfg, target, adapter);
  return g_state.initResult;
}
EXPORT int RKSetConfig(W v) {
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
EXPORT int RKGetStatus(W* s, W* e) {
  Trace("RKGetStatus");
  *s = 0x400;
  *e = 0;
  return g_state.statusResult;
}
EXPORT int RKEject(W pocket, W mode) {
  Trace("RKEject(%d,%d)", pocket, mode);
  return 0;
}
EXPORT int RKStringIJ(W position, const char* text, W length, U8 flag) {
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
EXPORT int scsi_tx_cmd(const U8*, const void*, D) { return 0; }
EXPORT int scsi_rx_cmd(const U8*, void*, D) { return 0; }
EXPORT int wait_cmd_complete() { return 0; }
EXPORT int RKScannerInfo() { return 0; }
EXPORT int RKCalib(W, W) { return 0; }
EXPORT int RKReadConfig(char*, int) { return 0; }
EXPORT int RKUpdateFirmw(const char*) { return 1; }
EXPORT int RKScanDoc(const char*, const char*, char*, int, int) { return 62000; }
EXPORT int RKScanDocToMem(void*, void*, D, char*, int, int) { return 62000; }
EXPORT int RKUpdPrtString(W, const W*) { return 0; }
EXPORT int RKUpdPrtBitmap(W, const U8*) { return 0; }
EXPORT int RKGetRIDO(int*, int*, int*, int*, int*, int*, int*, int*, int*, int*) { return 0; }
EXPORT int RKGetExtraRIDO(int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*) { return 0; }
EXPORT int RKSetDestinationPocket(int) { return 0; }
EXPORT int RKSetImageMemoryAcq(int) { return 0; }
EXPORT int RKReadFromMemory(int) { return 0; }
EXPORT int RKReadCodeline(char*, int, int) { return 0; }
EXPORT int RKReadImageToFile(const char*, int, int) { return 0; }
EXPORT int RKReadImageToMem(void*, D, int, D*) { return 0; }
EXPORT int RKDwlPrinterFont(const U8*) { return 0; }
EXPORT int RKClearPrintArea(int, int) { return 0; }
EXPORT int RKINITHandshake(int, int) { return 0; }
EXPORT int RKInquiryStatus(void*, D, U8, U8) { return 0; }
#ifndef FAKE_RK4_NO_TRACER
EXPORT int RKTracer(const char*, U8) { return 0; }
#endif
