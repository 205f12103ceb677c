// Processor features the image kernels choose their instructions by,
// through the platform's CPUID seam (leaf 1, ECX), asked once per feature.
#pragma once
#include "platform/system.h"

enum CpuFeature : unsigned {
  kCpuCarrylessMultiply = 1u << 1,   // PCLMULQDQ
  kCpuPopCount = 1u << 23,           // POPCNT
};

inline bool funcCpuHas(CpuFeature feature) {
  static const unsigned ecx = [] {
    unsigned r[4] = {0, 0, 0, 0};
    return plat::Cpuid(1, r) ? r[2] : 0u;
  }();
  return (ecx & feature) != 0;
}
