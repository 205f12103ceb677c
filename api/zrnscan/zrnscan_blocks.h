// Blocks of the library's memory for the callers of the best-image scan:
// option 0x80 copies the gray images only into memory the library knows
// the size of, and a C caller has no other way to get such a block.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"

// A block of the library's memory a caller gives the best-image scan, by
// its address or by a "MD:" name of it: 0 with where it is and the room
// from there to its end; -552 for memory the library does not know.
int funcZRNScanBlockAt(const char* block, std::uint8_t** at, std::size_t* room);

// A block given as an output of the best-image scan, checked before the
// document is fed: 0 when it is the library's and has the room of the
// largest image the connected family delivers for the side (the memory
// scan calls' room, in colour for a gray side whose colour parameter is
// on), so that no document the scanner takes fails the call for want of
// room once it is fed; -552 otherwise.
int funcZRNScanCheckBlock(const char* block, bool colourSide);

extern "C" {
// A zero-filled block of `bytes` bytes, its address; NULL for a size of 0
// or less, or when the memory cannot be had. It is also a block an "MD:"
// name may point into.
QUORAPI void* ZRNScanAllocBuffer(int bytes);
// Frees a block of ZRNScanAllocBuffer; NULL and any other address are
// left alone.
QUORAPI void ZRNScanFreeBuffer(void* buffer);
}
