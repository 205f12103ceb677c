// The best-image scan's four work buffers: allocated by its first call,
// kept between scans and freed by the library, at the latest at exit.
#pragma once

#include "core/export.h"
#include <cstddef>

// Their sizes in bytes, by the scanner model at the first call: models 30
// and 240 deliver longer images and get the large sizes.
constexpr std::size_t kZRNScanGrayBytes = 4'500'000;        // each gray image
constexpr std::size_t kZRNScanGrayBytesLarge = 11'500'000;
constexpr std::size_t kZRNScanBWBytes = 250'000;            // the black-and-white work image
constexpr std::size_t kZRNScanBWBytesLarge = 500'000;
constexpr std::size_t kZRNScanResampleBytes = 4'500'000;    // the resampling buffer, every model

struct ZRNScanWorkBuffers {
  // Each allocated with std::malloc, nullptr (and its size 0) while free.
  unsigned char* frontGray = nullptr;
  std::size_t frontGraySize = 0;
  unsigned char* rearGray = nullptr;
  std::size_t rearGraySize = 0;
  unsigned char* bwWork = nullptr;      // black-and-white work image
  std::size_t bwWorkSize = 0;
  unsigned char* resample = nullptr;    // resampling buffer
  std::size_t resampleSize = 0;
};

ZRNScanWorkBuffers& funcZRNScanBuffers();

// Allocates the buffers that are free, at the sizes of the model. 0; -106
// when one cannot be had (every buffer is then free again).
int funcZRNScanAllocateBuffers(int scannerModel);

extern "C" {
// Frees those of the four buffers that are allocated and marks each free.
QUORAPI void ZRNScanReleaseMemory();
}
