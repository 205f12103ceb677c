// Blocks of the library's memory for the callers of the best-image scan:
// option 0x80 copies the gray images only into memory the library knows
// the size of, and a C caller has no other way to get such a block.
#pragma once

#include "core/export.h"

extern "C" {
// A zero-filled block of `bytes` bytes, its address; NULL for a size of 0
// or less, or when the memory cannot be had. It is also a block an "MD:"
// name may point into.
QUORAPI void* ZRNScanAllocBuffer(int bytes);
// Frees a block of ZRNScanAllocBuffer; NULL and any other address are
// left alone.
QUORAPI void ZRNScanFreeBuffer(void* buffer);
}
