// The best-image scan's work buffers: allocated by its first call, kept
// between scans and freed by the library, at the latest at exit. Each is
// sized from the image it holds and grows when a later document needs
// more.
#pragma once

#include "core/export.h"
#include "imaging/edge_detect.h"
#include <cstddef>

// The gray buffers' first size, by the scanner model at the first call:
// models 30 and 240 deliver longer images. A document that needs more
// grows them.
constexpr std::size_t kZRNScanGrayBytes = 4'500'000;
constexpr std::size_t kZRNScanGrayBytesLarge = 11'500'000;

struct ZRNScanWorkBuffers {
  // Each allocated with std::malloc, nullptr (and its size 0) while free.
  unsigned char* frontGray = nullptr;
  std::size_t frontGraySize = 0;
  unsigned char* rearGray = nullptr;
  std::size_t rearGraySize = 0;
  unsigned char* bwWork = nullptr;      // black-and-white work image
  std::size_t bwWorkSize = 0;
  unsigned char* bwKept = nullptr;      // the best candidate of the front search so far
  std::size_t bwKeptSize = 0;
  unsigned char* resample = nullptr;    // resampling buffer
  std::size_t resampleSize = 0;
  // The front gray image prepared for the edge conversions of the search.
  EdgeDetectPlan frontPlan;
};

ZRNScanWorkBuffers& funcZRNScanBuffers();

// Allocates the gray buffers that are free, at their first size for the
// model. 0; -106 when one cannot be had (every buffer is then free again).
int funcZRNScanAllocateBuffers(int scannerModel);

// Makes one of the buffers hold at least `bytes`: a free one is
// allocated, a smaller one re-allocated keeping what it holds. False, with
// the buffer as it was, when the memory cannot be had.
bool funcZRNScanReserve(unsigned char*& buffer, std::size_t& size, std::size_t bytes);

extern "C" {
// Frees those of the buffers that are allocated and marks each free.
QUORAPI void ZRNScanReleaseMemory();
}
