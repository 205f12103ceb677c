// DecompStruct: the caller-owned reading context of the multi-format codec.
//
// The caller clears it (funcClearDecompStruct) and sets the source,
// paletteOut, useMmx and the block store; funcInitDecomp fills the image
// description; the caller then sets outputKind, ditherMethod, the crop
// window, the scale, rowCallback and userData; funcDecomp delivers the
// rows and frees the readers' buffers whether it succeeds or fails.
#pragma once
#include <cstdint>

#include "codecs/multiformat/codec_types.h"

// GIF and LZW reader state (gif_read.cpp, lzw_decode.cpp).
struct GifReadState {
  std::uint16_t minCodeSize;     // clear code = 1 << minCodeSize
  std::uint16_t codeWidth;
  std::uint16_t clearCode;
  std::uint16_t endCode;
  std::uint16_t nextCode;        // next free table index
  std::int32_t previousCode;     // -1 right after a clear
  std::uint64_t bitBuffer;
  std::uint16_t bitCount;
  std::uint16_t subBlockLeft;    // GIF: data bytes left in the current sub-block
  std::uint8_t streamEnded;      // end code seen (or the data ran out)
  std::uint8_t msbFirst;         // 1: TIFF stream codes, 0: GIF codes
  std::uint32_t carry;           // bytes decoded past the rows handed over
  std::uint32_t carryAt;         // where those bytes start in rowBuffer
  std::int64_t bufferBase;       // stream offset of rowBuffer's first byte
  std::int64_t lastStart;        // stream offset where the previous code's string was written
  struct LzwEntry* table;        // 4097 entries
};

// BMP reader state (bmp.cpp): 16- and 32-bit pixels are read through
// their channel masks and handed over as 24-bit RGB.
struct BmpReadState {
  std::uint16_t fileDepth;       // bits per stored pixel
  std::uint32_t masks[3];        // red, green, blue (16 and 32 bits)
};

// TIFF reader state (tiff_read.cpp).
struct TiffState {
  std::uint16_t tiffPage;        // caller: page (IFD) to read, 0 = first
  std::uint16_t compression;
  std::uint16_t photometric;
  std::uint32_t rowsPerStrip;
  std::uint16_t resolutionUnit;
  std::uint16_t predictor;
  std::uint16_t fillOrder;       // tag 266: 2 = the strips' bytes hold their first pixel in the low bit
  std::uint16_t orientation;     // tag 274 (1 when absent); 0 for a source that is no TIFF
  std::uint16_t planarConfig;
  std::uint16_t samplesPerPixel;
  std::uint16_t stripOffsetSize, byteCountSize;
  std::uint32_t stripCount;      // elements of the two arrays
  std::uint32_t byteCountCount;
  std::uint32_t* stripOffsets;   // as read, in the machine's order
  std::uint32_t* stripByteCounts;
  std::uint32_t xResolution[2], yResolution[2];
  std::int64_t nextStripPos;
  std::uint8_t* packBitsRow;
  std::uint32_t rowsDone;
  std::uint8_t* rgbRows;         // palette pages: rows expanded to RGB for output kinds 3 and 4
  std::uint8_t photometricSet;   // tag 262 was present
  std::uint8_t sampleMode;       // how 8-bit samples become output (tiff_read.cpp)
  std::uint8_t colorMap[768];    // tag 320 of an 8-bit palette page, as 8-bit RGB triples
};

struct DecompStruct {
  std::int32_t handle;           // caller: descriptor open for reading, -1 = memory source (CodecMemoryWindow)
  const std::uint8_t* memBase;   // caller: memory source
  std::int64_t startOffset;      // caller: where the image begins (TIFF: moved to the strip)
  std::int64_t memSize;          // caller: bytes readable at memBase
  std::uint8_t* paletteOut;      // caller: room for 256 RGB triples
  std::uint8_t paletteBuilt;     // reader
  std::uint8_t ditherMethod;     // caller: 0 nearest, 1 ordered 4x4, 2 error diffusion
  std::uint8_t outputKind;       // caller: 0 indexes, 1 gray, 2 indexes (Cr,Cb), 3 RGB, 4 RGB (Cr,Cb)
  std::uint16_t firstRow, firstColumn;   // caller: crop window's top-left
  std::uint16_t outWidth, outHeight;     // caller: crop size, 0 = to the edge
  std::uint16_t scaleX, scaleY;          // caller: JPEG scale in 1/2048, 0 = 1:1
  CodecRowFunc rowCallback;      // caller
  std::uint8_t* headerCopy;      // caller (optional): copy of the raw header
  char formatTag[8];             // CodecFormatTag, reader
  std::uint16_t width, height;   // reader
  std::int16_t bitsPerPixel;     // reader
  std::int16_t colours;          // reader or caller
  std::uint16_t rowCounter;      // reader: image row of the batch in hand
  std::uint16_t outRow;          // reader: output row of the first row handed over
  std::int32_t callbackResult;   // reader: rowCallback's last answer
  std::uintptr_t userData;       // caller: last argument of rowCallback
  std::uint8_t* rowBuffer;       // reader
  std::uint8_t* inputWindow;     // reader
  std::uint8_t* readerWork[3];   // reader: per-format work buffers
  std::int64_t readerCount[2];   // reader: per-format counters
  std::uint32_t windowPos, windowSize, windowFill;
  std::uint32_t inputCapacity;   // bytes allocated behind inputWindow
  std::uint16_t rowsPerBatch;
  std::uint32_t batchRowBytes;
  std::int32_t rowsDecoded;
  std::int64_t readPos;          // read position (memory source; also kept for files)
  std::uint8_t bitsReversed;     // reader: bytes are read with their bit order turned round (a TIFF page's FillOrder 2 strips)
  std::int32_t savedError;       // reader: CodecLastError of a reader that failed
  std::uint8_t gifInterlaced;
  std::uint8_t progressive;      // JPEG: SOF2 frame
  std::int16_t colorAdjust[8];   // caller: four additions, four multipliers (JPEG; colorAdd, colorMul)
  std::uint8_t pcxPacked;        // PCX: one plane of 4 bits
  GifReadState gif;              // GIF reader (gifState)
  // The BMP and PCX row readers of the depths (bmpRowReader, pcxRowReader)
  // are the depth switches of funcBmpDecode and funcPcxDecode.
  BmpReadState bmp;
  std::uint16_t markersSeen;     // JPEG
  std::uint16_t restartInterval;
  std::uint8_t componentCount, scanComponents, precision;
  std::uint8_t scanSs, scanSe, scanAh, scanAl;
  std::uint8_t scanComponentSet;
  std::uint8_t useMmx;           // caller: 1 asks for the MMX paths; replaced by the detected answer
  std::uint16_t channels;        // caller or reader: output palette channels (1 gray, 3 colour; 0 = 3)
  std::uint16_t dpi;             // reader: resolution from the file
  JpegDecoderState* jpeg;        // JPEG reader's records and methods (jpegState)
  // JPEG: tables kept apart from the stream (a TIFF page's JPEGTables):
  // where they lie in the source and their bytes, 0 for none. The reader
  // takes them in ahead of the stream's own markers.
  std::int64_t jpegTablesAt;
  std::uint32_t jpegTablesBytes;
  std::uintptr_t blockStorage;
  CodecAllocateBlocks allocateBlocks;   // caller, for progressive JPEG
  CodecGetBlocks getBlocks;
  CodecReleaseBlocks releaseBlocks;
  ColorMap* colorMap;            // reader: palette and gray output
  TiffState tiff;                // TIFF reader (tiffState)
};
