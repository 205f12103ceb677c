// Global memory handles and "MD:" memory names.
//
// Blocks are zero-filled. A movable block's handle is not its address
// (GlobalLock answers that); a GMEM_FIXED block's handle is its address,
// as on Windows. A registry keeps every live block with its size. Buffers the library hands
// out itself are registered too, so that a "MD:" name can be checked
// against what really exists.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

namespace win {

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL h);
BOOL GlobalUnlock(HGLOBAL h);
HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL h);          // NULL on success
std::size_t GlobalSize(HGLOBAL h);      // 0 for a handle not live

}  // namespace win

namespace plat {

constexpr int kBadMemoryName = -552;

void RegisterBuffer(const void* p, std::size_t bytes);
void UnregisterBuffer(const void* p);
std::size_t LiveBlockCount();

// True when the name begins with "MD:" (the caller then must not treat it
// as a file name).
bool IsMemoryName(const char* name);

// A MemoryImagePath: "MD:" + decimal digits only, parsed as a 64-bit
// address, accepted only when it lies inside a live global block or a
// registered buffer. On success *p is the address and *avail what remains
// of that block from it, and the answer is 0; otherwise -552 and nothing is
// written.
int ResolveMemoryName(const char* name, std::uint8_t** p, std::size_t* avail);

// "MD:" name for an address (for tests and callers that build one).
void FormatMemoryName(const void* p, char* out, std::size_t size);

}  // namespace plat
