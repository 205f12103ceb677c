// The LZW decoder shared by the GIF reader (LSB-first codes in sub-blocks)
// and the TIFF strip reader (MSB-first codes with the early width change).
#pragma once
#include <cstdint>

#include "codecs/multiformat/decomp_struct.h"

// The code table: a string of up to 8 characters is kept whole (`head`,
// little-endian, written with one 8-byte store); a longer one by its
// prefix code and last character. `seenAt` is the stream offset where a
// long string was last written, from which it is copied while it is
// still in the row buffer.
struct LzwCode {
  std::uint64_t head;
  std::uint16_t length;
  std::uint16_t prefix;
  std::uint8_t suffix;
  std::uint8_t first;
};
struct LzwEntry {
  LzwCode code[4097];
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
