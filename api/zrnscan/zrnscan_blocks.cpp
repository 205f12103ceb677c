// The callers' blocks of the library's memory: fixed global blocks, whose
// handle is their address.
#include "api/zrnscan/zrnscan_blocks.h"

#include <cstddef>

#include "core/backend.h"
#include "core/status_codes.h"
#include "platform/memory.h"

// Resolves a block given by address or by memory name to a position and the room left there. The
// check builds on that lookup and compares the room with the image size the back end states. The
// allocator and its release hand out such blocks and take them back.
int funcZRNScanBlockAt(const char* block, std::uint8_t** at, std::size_t* room) {
  if (block == nullptr) return kStatusInvalid;
  char name[48];
  const char* memoryName = block;
  if (!plat::IsMemoryName(block)) {
    plat::FormatMemoryName(block, name, sizeof name);
    memoryName = name;
  }
  return plat::ResolveMemoryName(memoryName, at, room) == 0 ? 0 : kStatusInvalid;
}

int funcZRNScanCheckBlock(const char* block, bool colourSide) {
  std::uint8_t* at = nullptr;
  std::size_t room = 0;
  if (funcZRNScanBlockAt(block, &at, &room) != 0) return kStatusInvalid;
  const ScannerBackEnd& backEnd = funcBackEnd();
  const std::size_t needed = colourSide ? backEnd.colourMemoryImageBytes : backEnd.memoryImageBytes;
  // Room exactly equal to the need passes.
  return room >= needed ? 0 : kStatusInvalid;
}

extern "C" void* ZRNScanAllocBuffer(int bytes) {
  // A negative size cast to size_t would ask for an enormous block.
  if (bytes <= 0) return nullptr;
  return win::GlobalAlloc(win::GPTR, static_cast<std::size_t>(bytes));
}

extern "C" void ZRNScanFreeBuffer(void* buffer) {
  if (buffer != nullptr) win::GlobalFree(static_cast<win::HGLOBAL>(buffer));
}
