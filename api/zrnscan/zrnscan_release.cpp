// The best-image scan's work buffers, their allocation and their release.
#include <cstdlib>

#include "api/zrnscan/zrnscan_buffers.h"

#include "core/backend.h"
#include "core/status_codes.h"

namespace {

// Owns the one process-wide set of scan work buffers, each a pointer paired with its size in
// bytes, which callers reach by reference. First allocation and later growth both go through
// funcZRNScanReserve. The release frees every buffer and nulls its pointer, so a new allocation
// can follow it.
ZRNScanWorkBuffers g_buffers;

void Release(unsigned char*& buffer, std::size_t& size) {
  std::free(buffer);
  buffer = nullptr;
  size = 0;
}

}  // namespace

ZRNScanWorkBuffers& funcZRNScanBuffers() { return g_buffers; }

bool funcZRNScanReserve(unsigned char*& buffer, std::size_t& size, std::size_t bytes) {
  if (buffer != nullptr && size >= bytes) return true;
  // A realloc to zero bytes may free the block and answer null, which would read as a failure
  // here.
  if (bytes == 0) bytes = 1;
  // The result goes to a local first: when realloc fails, the old buffer and its size stay valid.
  void* grown = std::realloc(buffer, bytes);
  if (grown == nullptr) return false;
  buffer = static_cast<unsigned char*>(grown);
  size = bytes;
  return true;
}

int funcZRNScanAllocateBuffers(int scannerModel) {
  const bool large = funcModelHas(scannerModel, kTraitLargeImages);
  const std::size_t gray = large ? kZRNScanGrayBytesLarge : kZRNScanGrayBytes;
  ZRNScanWorkBuffers& b = g_buffers;
  if (b.frontGray == nullptr && !funcZRNScanReserve(b.frontGray, b.frontGraySize, gray)) return kStatusNoMemory;
  if (b.rearGray == nullptr && !funcZRNScanReserve(b.rearGray, b.rearGraySize, gray)) {
    ZRNScanReleaseMemory();
    return kStatusNoMemory;
  }
  return 0;
}

extern "C" void ZRNScanReleaseMemory() {
  Release(g_buffers.frontGray, g_buffers.frontGraySize);
  Release(g_buffers.rearGray, g_buffers.rearGraySize);
  Release(g_buffers.bwWork, g_buffers.bwWorkSize);
  Release(g_buffers.bwKept, g_buffers.bwKeptSize);
  Release(g_buffers.resample, g_buffers.resampleSize);
  funcReleaseEdgeDetectPlan(&g_buffers.frontPlan);
}
