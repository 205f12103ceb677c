// The LZW decoder shared by the GIF reader (LSB-first codes in sub-blocks)
// and the TIFF strip reader (MSB-first codes with the early width change).
#pragma once
#include <cstdint>

#include "codecs/multiformat/decomp_struct.h"

// The code table, one array per field so that the two read for every
// code (`head` and `length`, 40 KB) stay in the first-level cache. A
// string of up to 8 characters is kept whole in `head` (little-endian,
// written with one 8-byte store; its first byte is the string's first
// character); a longer one also by its prefix code and last character.
// `seenAt` is the stream offset where a long string was last written,
// from which it is copied while it is still in the row buffer.
struct LzwEntry {
  std::uint64_t head[4097];
  std::uint16_t length[4097];
  std::uint16_t prefix[4097];
  std::uint8_t suffix[4097];
  std::int64_t seenAt[4097];
};

// Takes the code table and rowBuffer (room for `rowsPerCall` rows plus the
// longest string) and resets the codes for root codes of `minCodeSize`
// bits. The input window must be set up at the first code byte. 0 or -1.
int funcLzwStart(DecompStruct* ds, int minCodeSize, bool gif, int rowsPerCall);
// Decodes `rows` rows of `width` bytes into rowBuffer: the rows decoded
// (fewer only when a stream ended), or -1 with the code.
int funcLzwRows(DecompStruct* ds, int rows);
void funcLzwFree(DecompStruct* ds);
