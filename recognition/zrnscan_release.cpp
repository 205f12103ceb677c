// The best-image scan's work buffers, their allocation and their release.
#include <cstdlib>

#include "recognition/zrnscan_buffers.h"

#include "core/scanner_models.h"
#include "core/status_codes.h"

namespace {

ZRNScanWorkBuffers g_buffers;

bool Allocate(unsigned char*& buffer, std::size_t& size, std::size_t bytes) {
  if (buffer != nullptr) return true;
  buffer = static_cast<unsigned char*>(std::malloc(bytes));
  size = buffer != nullptr ? bytes : 0;
  return buffer != nullptr;
}

void Release(unsigned char*& buffer, std::size_t& size) {
  std::free(buffer);
  buffer = nullptr;
  size = 0;
}

}  // namespace

ZRNScanWorkBuffers& funcZRNScanBuffers() { return g_buffers; }

int funcZRNScanAllocateBuffers(int scannerModel) {
  const bool large = funcIsModel(scannerModel, {kModelZE30, kModelRK240});
  const std::size_t gray = large ? kZRNScanGrayBytesLarge : kZRNScanGrayBytes;
  const std::size_t bw = large ? kZRNScanBWBytesLarge : kZRNScanBWBytes;
  ZRNScanWorkBuffers& b = g_buffers;
  if (Allocate(b.frontGray, b.frontGraySize, gray) && Allocate(b.rearGray, b.rearGraySize, gray) &&
      Allocate(b.bwWork, b.bwWorkSize, bw) && Allocate(b.resample, b.resampleSize, kZRNScanResampleBytes))
    return 0;
  ZRNScanReleaseMemory();
  return kStatusNoMemory;
}

extern "C" void ZRNScanReleaseMemory() {
  Release(g_buffers.frontGray, g_buffers.frontGraySize);
  Release(g_buffers.rearGray, g_buffers.rearGraySize);
  Release(g_buffers.bwWork, g_buffers.bwWorkSize);
  Release(g_buffers.resample, g_buffers.resampleSize);
}
