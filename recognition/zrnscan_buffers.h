// The best-image scan's four work buffers: kept between scans and freed by
// the library, at the latest at exit.
#pragma once

#include "core/export.h"
#include <cstddef>

struct ZRNScanWorkBuffers {
  // Each allocated with std::malloc, nullptr while free.
  unsigned char* frontGray = nullptr;
  unsigned char* rearGray = nullptr;
  unsigned char* bwWork = nullptr;      // black-and-white work image
  unsigned char* resample = nullptr;    // resampling buffer
};

ZRNScanWorkBuffers& funcZRNScanBuffers();

extern "C" {
// Frees those of the four buffers that are allocated and marks each free.
QUORAPI void ZRNScanReleaseMemory();
}
