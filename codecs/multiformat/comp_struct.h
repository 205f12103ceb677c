// CompStruct: the caller-owned writing context of the multi-format codec.
//
// The caller clears it (funcClearCompStruct), fills the fields marked
// "caller", calls funcInitComp, hands its bands to lineFunc and ends with
// funcEndComp. Sizes and positions are 64-bit; image sizes stay 16-bit.
#pragma once
#include <cstdint>

#include "codecs/multiformat/codec_types.h"

// GIF writer state (gif_write.cpp).
struct GifWriteState {
  std::uint16_t codeDepth;       // bits of the root codes (1-bit images are coded as 2)
  std::uint16_t nextCode;        // next table entry
  std::uint16_t codeWidth;       // bits of the next code
  std::uint32_t bitBuffer;       // bits not yet in a byte, LSB first
  std::uint16_t bitCount;
  std::uint32_t subBlockStart;   // outBuffer position of the open sub-block's length byte
  std::uint32_t subBlockBytes;   // data bytes in the open sub-block (0 = none open)
  std::uint8_t clearPending;
  std::uint8_t failed;           // a write failed: the end reports it
  std::int32_t prefix;           // code of the string in hand, -1 = none
  std::uint32_t prefixLength;    // its length
  std::uint32_t* hashTable;      // 16384 slots: 0 empty, else (prefix << 8 | character) << 12 | code
};

struct CompStruct {
  std::int32_t handle;           // caller: descriptor open for writing, -1 = memory window (CodecMemoryWindow)
  std::uint8_t* memBase;         // caller: memory window
  std::int64_t startOffset;      // caller: where output begins
  char formatTag[6];             // CodecFormatTag, caller: "BMP", "PCX", "GIF", "JPEG", "JPEGG", "PROG", "PROGG"
  std::uint8_t paletteInput;     // caller: rows hold indexes into palette
  std::uint16_t width;           // caller
  std::uint16_t height;          // caller
  std::uint16_t rowsPerCall;     // caller: most rows one lineFunc call brings
  std::uint16_t bitsPerPixel;    // caller: input depth
  std::uint16_t paletteSize;     // caller: entries for the JPEG conversion of indexed input, 0 = 256
  const std::uint8_t* palette;   // caller: RGB triples
  CodecLineFunc lineFunc;        // writer
  std::int32_t headerLength;     // writer: header bytes before the image data
  std::int64_t windowSize;       // caller: memory window size (BMP: at most the announced file size)
  std::uint8_t* outBuffer;       // writer
  std::uint32_t bufferFill;      // writer: bytes waiting in outBuffer
  std::uint32_t bufferSize;      // writer: flush size of outBuffer
  std::uint32_t rowBytes;        // writer: bytes of one coded row (BMP, PCX) or width (GIF)
  std::uint16_t rowsTaken;       // progressive JPEG
  std::uint8_t* rowWork;         // PCX row work buffer
  std::int64_t writePos;         // bytes written; in a memory window the write position
  GifWriteState gif;             // GIF writer (gifState)

  // JPEG: caller fields and frame description (the JPEG writer's own
  // records hang off `jpeg`).
  const char* const* comments;   // caller (optional): NULL-terminated list, each a COM segment
  std::uint16_t restartInterval;
  std::uint8_t componentCount;
  std::uint8_t scanComponents;
  std::uint8_t precision;
  std::uint8_t scanSs, scanSe, scanAh, scanAl;
  std::uint8_t dcTableCount, acTableCount;
  std::uint16_t maxHSamp, maxVSamp;
  std::uint16_t mcuWidth, mcuHeight;
  std::uint16_t restartHeader;   // caller
  std::uint16_t blocksPerMcu;
  std::uint32_t mcuCount;
  std::uint16_t mcusPerRow, mcuRows;
  std::uint16_t densityX, densityY;   // caller: JFIF densities (BMP: pixels per metre from them)
  std::uint8_t densityUnit;      // caller
  std::uint8_t writeJfif;        // caller
  std::uint8_t progressive;      // set by the "PROG"/"PROGG" start
  std::uint8_t colorSpace;       // 1 gray; 0, 2..4 colour; set to 1 by "JPEGG"/"PROGG"
  std::uint8_t useMmx;           // caller: 1 asks for the MMX paths; replaced by the detected answer
  JpegEncoderState* jpeg;        // JPEG writer's records and methods (jpegState)
  std::int16_t restartNumber;
  std::int16_t mcusSinceRestart;
  std::uint32_t bufferRowBytes, bufferRows;
  std::int64_t bufferBytes;
  std::uint16_t bufferedRows;
  std::uint16_t inputPixelBytes;
  std::uint16_t quality;         // caller: outside 5..95 it becomes 75
  // The JPEG Huffman encoder's state (huffmanState): the end-of-band run
  // (endOfBandRun) and the correction bits pending and their buffer.
  std::uint16_t eobRun;
  std::uint16_t correctionBits;
  std::uint8_t* correctionBuffer;
  const void* scanScript;
  std::uintptr_t blockStorage;
  CodecAllocateBlocks allocateBlocks;   // caller, for "PROG" and "PROGG"
  CodecGetBlocks getBlocks;
  CodecReleaseBlocks releaseBlocks;
};
