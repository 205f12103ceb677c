// The JPEG reader's private records and the functions its phase modules
// share: the marker reader (jpeg_dec_marker.cpp), the scan decoders
// (jpeg_dec_scan.cpp, jpeg_dec_progressive.cpp) and the pixel path
// (jpeg_dec_pixel.cpp). Everything hangs off DecompStruct::jpeg, created
// by a decoder's start and freed by funcJPEGFreeDecoder.
#pragma once
#include <cstdint>

#include "codecs/multiformat/decomp_struct.h"
#include "codecs/multiformat/jpeg_common.h"

struct JPEGHuffTable {
  std::uint8_t tableClass, tableId;   // 0 DC, 1 AC
  std::uint8_t defined;
  std::uint16_t codeCount;
  std::uint8_t bits[17];              // codes of length 1..16
  std::uint8_t values[256];
  std::uint16_t valPtr[17];
  std::int32_t minCode[17];
  std::int32_t maxCode[18];           // -1 for lengths without codes; [17] ends every search
  std::uint8_t lookLength[256];       // 8-bit look-ahead: 0 = longer code
  std::uint8_t lookValue[256];
};

struct JPEGQuantTable {
  std::uint8_t tableId, tablePrecision, defined;
  std::uint16_t tableState;           // 0 as read, 2 multipliers built
  std::int16_t values[64];            // natural order
  std::int16_t multipliers[64];
};

struct JpegDecoderState;
using JpegIdct = void (*)(const std::int16_t* multipliers, std::int16_t* block);
using JpegPlacer = void (*)(const JpegDecoderState* st, int hFactor, int vFactor,
                            std::uint8_t* buffer, std::uint32_t blockColumn, int blockRow,
                            const std::int16_t* block);
using JpegConverter = int (*)(DecompStruct* ds, const std::uint8_t* y, const std::uint8_t* c1,
                              const std::uint8_t* c2, std::uint8_t* out, std::uint32_t first,
                              std::uint32_t width, std::uint32_t stride, std::uint32_t rows);

struct JPEGComponent {
  std::uint8_t id, hSamp, vSamp, quantSel;
  std::uint8_t dcSel, acSel;
  std::uint8_t placeCode;             // low nibble horizontal, high nibble vertical
  std::uint8_t hFactor, vFactor;
  std::int32_t dcPred;
  std::uint8_t compBlocks;            // H x V
  std::uint16_t dcBits;               // progressive: DC bit positions received
  std::uint8_t inScan;
  std::uint32_t blocksWide, blocksHigh;   // blocks covering the component's samples
  std::uint32_t unitOffset;           // first block of the component within an MCU unit
  JPEGHuffTable* acTable;
  JPEGHuffTable* dcTable;
  JPEGQuantTable* quantTable;
  JpegIdct inverseDct;
  JpegPlacer placeBlock;
};

struct JPEGBitReader {
  const std::uint8_t* next;
  const std::uint8_t* end;            // end of the filled window
  std::uint64_t bitBuffer;
  int bitCount;
  bool atMarker;                      // a marker (or the data's end) stopped the reader
  int fakeBits;                       // one-bits appended after the data stopped
};

struct JpegDecoderState {
  std::uint32_t mcuHeight;
  std::int16_t blocksPerMcu;
  std::uint32_t mcuCount, mcusPerRow, mcuRows;
  std::uint8_t maxH, maxV;
  std::uint8_t frameRead;
  std::uint8_t scansRead;
  JPEGComponent components[3];
  JPEGHuffTable acTables[2];
  JPEGHuffTable dcTables[2];
  JPEGQuantTable quantTables[4];
  JPEGBitReader reader;
  std::int16_t coefBlock[64];
  std::int16_t* colorTables[4];       // crToR, cbToB, crToG, cbToG
  std::uint8_t* sampleBuffers[3];
  JpegConverter convertRows;
  int (*initColorMap)(ColorMap*);
  int (*mapRows)(ColorMap*, int, const std::uint8_t*, std::uint8_t*);
  bool grayIdentity;                  // 256-level gray, no dither, no adjustment: Y as it is
  bool halfChroma;                    // chroma kept at half size both ways, read by halfConvert
  int (*halfConvert)(DecompStruct* ds, const std::uint8_t* y, const std::uint8_t* c1,
                     const std::uint8_t* c2, std::uint8_t* out, std::uint32_t first,
                     std::uint32_t width, std::uint32_t stride, std::uint32_t rows,
                     std::uint32_t firstRow);
  bool colorAdd;                      // tables with the addition folded in
  std::int16_t channelAdd[3];         // the addition per channel R, G, B (frames without the transform)
  // The colour convention of a three-component frame, from its markers:
  // a JFIF APP0 means YCbCr; else an Adobe APP14 tells by its transform
  // flag (0: the components are R, G, B); else component ids 'R' 'G' 'B'.
  bool sawJfif, sawAdobe;
  std::uint8_t adobeTransform;
  bool rgbFrame;                      // no colour transform: the components are R, G, B
  std::uint32_t paddedWidth, paddedHeight;
  std::uint32_t scaledWidth, scaledHeight;
  std::uint32_t bufferStride;
  std::uint32_t scaledMcuHeight;
  std::uint32_t scaledFirstRow, scaledFirstColumn;
  std::uint32_t cropWidth;
  std::uint32_t stripRows;
  std::uint32_t rowsToProduce;
  std::uint64_t componentStripBytes;
  std::uint64_t stripPixels;
  std::uint32_t eobRun;
  std::uint16_t nextRestart;          // number 0 to 7 of the restart marker expected next
  std::uint32_t unitSize;             // bytes of one MCU unit in the coefficient store
  std::uintptr_t storage;
  CodecGetBlocks getBlocks;
  CodecReleaseBlocks releaseBlocks;
  std::uint32_t cachedMcu;
  std::int16_t* cachedUnit;
  std::uint32_t restartCount;
  bool storeOwned;                    // the heap store of a multi-scan sequential frame
  bool storeAllocated;
  bool useMmx;
};

// Marker reader and segment readers (jpeg_dec_marker.cpp).
int funcJPEGReadHeaderEntry(DecompStruct* ds);
int funcJPEGReadMarker(DecompStruct* ds, int headerOnly);
int funcJPEGFindMarker(DecompStruct* ds);
int funcJPEGDeriveHuffman(DecompStruct* ds, JPEGHuffTable* t);
int funcJPEGSampling(DecompStruct* ds, int* maxH, int* maxV);
int funcJPEGGeometry(DecompStruct* ds, int maxH, int maxV);
int funcJPEGInitReader(DecompStruct* ds);
int funcJPEGFreeDecoder(DecompStruct* ds);
int funcJPEGFreeDecoderEntry(DecompStruct* ds);
// Comments (COM segments) as NUL-terminated texts one after another in
// buffer; answers the count stored, or -1.
int funcJPEGReadComments(DecompStruct* ds, char* buffer, std::uint16_t bufferSize,
                         std::uint16_t* droppedBytes);
// Decoder session: state, a window of `capacity` bytes at startOffset.
int funcJPEGBeginSession(DecompStruct* ds, std::uint32_t capacity);

// Codes of the JPEG reader that the core's list does not name.
enum JpegDecodeCode : int {
  kCodecUnexpectedRestart = 23,
  kCodecScanComponent = 24,
  kCodecHuffmanCount = 25,
  kCodecDcTable = 26,
  kCodecAcTable = 27,
  kCodecHuffmanTooMany = 28,
  kCodecHuffmanClass = 30,
  kCodecQuantId = 33,
  kCodecBadHuffmanCode = 34,
  kCodecBadAcSymbol = 35,
  kCodecQuantUndefined = 36,
  kCodecRestartMarker = 37,
  kCodecScaleX = 39,
  kCodecScaleY = 40,
  kCodecBadScan = 64,
};

// Marker values the scan loops look at.
constexpr std::uint16_t kJpegMarkerSOS = 0x04;
constexpr std::uint16_t kJpegMarkerSOF = 0x02;
constexpr std::uint16_t kJpegMarkerEOI = 0x80;


// Scans (jpeg_dec_scan.cpp).
int funcJPEGStartPass(DecompStruct* ds);
int funcJPEGDecodeBlock(DecompStruct* ds, JPEGComponent* c, std::int16_t* block);
int funcJPEGRefillWindow(DecompStruct* ds);
// At a restart point: the expected marker (nextRestart) and its effects.
int funcJPEGRestart(DecompStruct* ds);
// Sets up the pixel path of an interleaved output: per-component scale,
// IDCT and placers, methods, multipliers, buffers, colour tables.
int funcJPEGStartOutput(DecompStruct* ds);
// The MCU-row loop: `fetch(ds, mcu, component, blockInComponent, block)`
// fills the block with coefficients; answers 0 or -1.
using JpegBlockFetch = int (*)(DecompStruct* ds, std::uint32_t mcu, int component, int block,
                               std::int16_t* coefficients, bool visible);
int funcJPEGOutputLoop(DecompStruct* ds, JpegBlockFetch fetch);
// All scans of a frame into the coefficient store, then the output loop.
int funcJPEGDecodeStored(DecompStruct* ds);

// Huffman decoding shared by the sequential and progressive decoders.
int funcJPEGHuffDecode(JPEGBitReader* r, const JPEGHuffTable* t);
int funcJPEGSlowDecode(const JPEGHuffTable* t, JPEGBitReader* r);
void funcJPEGFillBits(JPEGBitReader* r);
inline int funcJPEGGetBits(JPEGBitReader* r, int s) {
  if (s == 0) return 0;
  if (r->bitCount < s) funcJPEGFillBits(r);
  r->bitCount -= s;
  return static_cast<int>((r->bitBuffer >> r->bitCount) & ((1u << s) - 1));
}
inline int funcJPEGExtend(int v, int s) {
  return (s > 0 && v < (1 << (s - 1))) ? v - (1 << s) + 1 : v;
}

// Pixel path (jpeg_dec_pixel.cpp).
int funcJPEGComponentScale(DecompStruct* ds, int component, int maxH, int maxV);
int funcJPEGChooseMethods(DecompStruct* ds, int outputKind, int ditherMethod);
int funcJPEGMultiplierTable(DecompStruct* ds, JPEGQuantTable* t);
void funcJPEGInverseDCT(const std::int16_t* multipliers, std::int16_t* block);
void funcJPEGInverseDCTMmx(const std::int16_t* multipliers, std::int16_t* block);
int funcJPEGColorTables(DecompStruct* ds);
// Chroma that the placers would double both ways is kept as it is and
// doubled by the converter instead (same pixels, less work); sets
// halfChroma when the methods allow it.
void funcJPEGUseHalfChroma(DecompStruct* ds);
// AAN scale entry (u, v) in natural order.
std::int32_t funcJPEGAanScale(int index);

#ifdef QUOR_CODEC_TEST_HOOKS
// Test builds only: when set, every block decoded by a sequential scan is
// shown with its component, block row and block column (coefficients in
// natural order, not dequantised).
using JpegBlockHook = void (*)(int component, std::uint32_t blockRow, std::uint32_t blockColumn,
                               const std::int16_t* coefficients);
extern JpegBlockHook gJpegBlockHook;
#endif
