// The callers' blocks of the library's memory: fixed global blocks, whose
// handle is their address.
#include "recognition/zrnscan_blocks.h"

#include <cstddef>

#include "platform/memory.h"

extern "C" void* ZRNScanAllocBuffer(int bytes) {
  if (bytes <= 0) return nullptr;
  return win::GlobalAlloc(win::GPTR, static_cast<std::size_t>(bytes));
}

extern "C" void ZRNScanFreeBuffer(void* buffer) {
  if (buffer != nullptr) win::GlobalFree(static_cast<win::HGLOBAL>(buffer));
}
