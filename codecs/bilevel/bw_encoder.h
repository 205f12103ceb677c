// The 1-bit encoder: rows of a 1-bit image to T.4/T.6 coded data or to the
// inverted byte run-length format, into a file created by name, a
// descriptor, or caller memory.
//
// Calling order: zero the record and fill it, BWCompStart or
// BWCompStartFd, BWCompLine once per row (top row first), BWCompEnd.
// Two values are process-wide (the T.4 fill counter and the kind of the
// last row coded), so one encoder codes at a time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/bilevel/bw_common.h"
#include "codecs/bilevel/bw_file.h"

// The name that selects memory output.
constexpr const char kBWMemoryDirect[] = "MEMORYDIRECT";

struct BWEncoder {
  char name[256];          // output file, or exactly "MEMORYDIRECT"
  std::int32_t compression;  // BWCompression
  std::int32_t width;        // pixels per row, 1 or more
  // File output: the file offset of the coded data. Memory output: the
  // address they are written at; advanced past every byte written.
  std::uintptr_t offset;
  std::int32_t xResolution, yResolution;  // carried for the header writer
  std::int32_t micrTag;      // carried for the header writer: nonzero keeps its private tag
  std::int32_t fillOrder;    // nonzero: every byte least significant bit first
  std::int32_t kFactor;      // code 2: one 1D row every K rows (<= 0: 4)
  std::int32_t minLineBits;  // code 0: minimum bits per row, EOL included
  std::int32_t linesCoded;
  std::int32_t fd;           // output descriptor, -1 for memory output
  std::int32_t kCount;
  BWChangeList refChanges, curChanges;
  std::uint8_t* altBuffer;   // uncompressed-mode trial (code 6)
  std::uint8_t* outBuffer;
  std::size_t outBytes;      // bytes of complete words held in outBuffer
  std::uint32_t bitBuffer;
  std::int32_t bitCount;
  std::size_t totalBytes;    // bytes written out so far
  // Memory output: how many bytes the memory at `offset` can take. Memory
  // output with 0 here is refused; output stops when the limit is reached.
  std::size_t memoryLimit;
  // Encoder-owned.
  std::int32_t* changeBlock;
  std::size_t bufferSize;
  std::int32_t writeFailed;
};

// 0 started; 1 refused code (3, 8, above 9, negative), a width below 1,
// file not created or positioned, or memory output without a limit; 3 no memory for the change
// lists; 4 no memory for the output buffers. A file created here is closed
// again on every failure.
int BWCompStart(BWEncoder* enc);
// The same on the descriptor in `fd` (-1: memory output). A missed seek
// gives 1 and leaves the descriptor open; a refused code or no memory
// closes it.
int BWCompStartFd(BWEncoder* enc);
// Codes one row of (width+7)/8 bytes, 1 = black; writes out every
// complete 4096-byte block. The row is not changed.
void BWCompLine(BWEncoder* enc, const std::uint8_t* row);
// Page end, pad to a byte, write the rest, release the buffers. 0; the
// byte count written when a final write was short; -1 when a write failed
// outright (here or during the rows) or memory output reached its limit.
// The descriptor stays open.
int BWCompEnd(BWEncoder* enc);
// Releases the buffers and clears their pointers (harmless when none).
void BWCompFree(BWEncoder* enc);
// Kind of the last row coded: 0 mixed, 1 all white, 2 all black.
int BWLastLineKind();

// Byte run-length (code 7) of width/8 bytes: answers the bytes produced
// (at most 2 * byteCount).
int BWRleEncodeRow(const std::uint8_t* row, int byteCount, std::uint8_t* out);
