// Processor identification for the MMX paths. The MMX paths themselves are
// portable code reproducing the 16-bit lane arithmetic.
#pragma once
#include <cstdint>

struct CPUDescription {
  std::uint8_t processorClass;   // 4 = 486 class or no CPUID, else the CPUID family
  std::uint8_t fpuPresent;
  std::uint8_t protectedMode;
  std::uint8_t cpuidPresent;
  std::uint8_t vendorIntel;      // vendor text is "GenuineIntel"
  char vendor[13];
  std::uint32_t signature, ebx, ecx, features;
  std::uint32_t descriptors[4];
  char brand[49];
};

// Fill the description (through plat::Cpuid); answers the processor class.
int funcIdentifyCPU();
const CPUDescription& funcCPUDescription();
// funcIdentifyCPU, then feature bit 23 of leaf 1 (0 unless read, and
// always 0 for a vendor other than "GenuineIntel").
int funcHasMMX();

// The MMX switch: a request of 0 stays 0; a nonzero request becomes the
// detected answer, asked once per side and cached.
std::uint8_t funcMmxForWriting(std::uint8_t request);
std::uint8_t funcMmxForReading(std::uint8_t request);
// Forget both cached answers (tests that inject a processor).
void funcResetMmxCache();

// The widest vector instructions the codec's kernels may use, chosen once
// per process: AVX2 when the seam's leaf 1 reports AVX with the OS saving
// its registers (OSXSAVE) and the processor has AVX2 with the bit
// manipulation sets BMI1 and BMI2 that every AVX2 processor carries (leaf
// 7, whose subleaf the seam does not pass, read through the compiler's own
// check); else SSE2, which every x86-64 processor has. Independent of the MMX
// switch, which chooses the arithmetic of the lane forms, not the
// instructions that carry it.
enum CodecSimd : int { kCodecSimdScalar = 0, kCodecSimdSse2 = 1, kCodecSimdAvx2 = 2 };
int funcCodecSimd();
// Tests: forget the cached answer (after injecting a processor).
void funcResetCodecSimd();
