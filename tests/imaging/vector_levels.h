// Kernels with an AVX2 form and an SSE2 twin, tested in both: fn runs as on
// this processor, then (where that one has AVX2) as on one without AVX,
// the CPUID seam hiding it, so that the codec's vector level and every
// choice made by it fall to SSE2.
#pragma once
#include <cpuid.h>

#include <functional>

#include "codecs/multiformat/codec_cpu.h"
#include "platform/system.h"

namespace imaging_test {

inline bool CpuidWithoutAvx(unsigned leaf, unsigned regs[4]) {
  if (!__get_cpuid_count(leaf, 0, &regs[0], &regs[1], &regs[2], &regs[3])) return false;
  if (leaf == 1) regs[2] &= ~(1u << 28);
  return true;
}

// fn(true) with the AVX2 kernels, fn(false) with their twins; the first is
// left out on a processor without AVX2.
inline void OnBothVectorLevels(const std::function<void(bool avx2)>& fn) {
  funcResetCodecSimd();
  if (funcCodecSimd() >= kCodecSimdAvx2) fn(true);
  plat::SetCpuidHook(CpuidWithoutAvx);
  funcResetCodecSimd();
  fn(false);
  plat::SetCpuidHook(nullptr);
  funcResetCodecSimd();
}

}  // namespace imaging_test
