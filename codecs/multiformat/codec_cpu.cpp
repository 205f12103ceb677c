// Processor identification through the platform's CPUID seam. The flag
// register probes of 16- and 32-bit processors have no meaning on the
// machines this runs on: a processor without CPUID is taken as class 4.
#include "codecs/multiformat/codec_cpu.h"

#include <cstring>

#include "platform/system.h"

namespace {

CPUDescription gCpu;

struct MmxCache {
  bool valid = false;
  std::uint8_t answer = 0;
};
MmxCache gWriteMmx;
MmxCache gReadMmx;

int gSimd = -1;           // not yet asked

int DetectSimd() {
#if defined(__x86_64__)
  unsigned r[4] = {0, 0, 0, 0};
  if (!plat::Cpuid(1, r)) return kCodecSimdSse2;
  const bool avx = (r[2] >> 28) & 1, osxsave = (r[2] >> 27) & 1;
  if (avx && osxsave && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
      __builtin_cpu_supports("bmi2"))
    return kCodecSimdAvx2;
  return kCodecSimdSse2;
#else
  return kCodecSimdScalar;
#endif
}

std::uint8_t Answer(MmxCache& cache, std::uint8_t request) {
  if (request == 0) return 0;
  if (!cache.valid) {
    cache.answer = static_cast<std::uint8_t>(funcHasMMX());
    cache.valid = true;
  }
  return cache.answer;
}

}  // namespace

int funcIdentifyCPU() {
  std::memset(&gCpu, 0, sizeof gCpu);
  gCpu.processorClass = 4;
  gCpu.protectedMode = 1;
  unsigned r[4] = {0, 0, 0, 0};
  if (!plat::Cpuid(0, r)) return gCpu.processorClass;
  gCpu.cpuidPresent = 1;
  const unsigned maxLeaf = r[0];
  std::memcpy(gCpu.vendor + 0, &r[1], 4);   // EBX
  std::memcpy(gCpu.vendor + 4, &r[3], 4);   // EDX
  std::memcpy(gCpu.vendor + 8, &r[2], 4);   // ECX
  gCpu.vendor[12] = '\0';
  if (std::strcmp(gCpu.vendor, "GenuineIntel") != 0) return gCpu.processorClass;
  gCpu.vendorIntel = 1;
  if (maxLeaf >= 1 && plat::Cpuid(1, r)) {
    gCpu.signature = r[0];
    gCpu.ebx = r[1];
    gCpu.ecx = r[2];
    gCpu.features = r[3];
    gCpu.processorClass = static_cast<std::uint8_t>((gCpu.signature >> 8) & 0xF);
    gCpu.fpuPresent = gCpu.features & 1;
  }
  if (maxLeaf >= 2 && plat::Cpuid(2, r) && (r[0] & 0xFF) == 1) {
    std::memcpy(gCpu.descriptors, r, sizeof gCpu.descriptors);
    if (plat::Cpuid(0x80000000u, r) && r[0] > 0x80000000u && r[0] >= 0x80000004u) {
      for (unsigned leaf = 0; leaf < 3; ++leaf) {
        if (!plat::Cpuid(0x80000002u + leaf, r)) break;
        std::memcpy(gCpu.brand + 16 * leaf, r, 16);
      }
      gCpu.brand[48] = '\0';
    }
  }
  return gCpu.processorClass;
}

const CPUDescription& funcCPUDescription() { return gCpu; }

int funcHasMMX() {
  funcIdentifyCPU();
  return (gCpu.features >> 23) & 1;
}

std::uint8_t funcMmxForWriting(std::uint8_t request) { return Answer(gWriteMmx, request); }
std::uint8_t funcMmxForReading(std::uint8_t request) { return Answer(gReadMmx, request); }

void funcResetMmxCache() {
  gWriteMmx = MmxCache{};
  gReadMmx = MmxCache{};
}

int funcCodecSimd() {
  if (gSimd < 0) gSimd = DetectSimd();
  return gSimd;
}

void funcResetCodecSimd() { gSimd = -1; }
