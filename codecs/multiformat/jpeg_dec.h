// The JPEG reader's private records and the functions its phase modules
// share: the marker reader (jpeg_dec_marker.cpp), the scan decoders
// (jpeg_dec_scan.cpp, jpeg_dec_progressive.cpp) and the pixel path
// (jpeg_dec_pixel.cpp). Everything hangs off DecompStruct::jpeg, created
// by a decoder's start and freed by funcJPEGFreeDecoder.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/multiformat/decomp_struct.h"
#include "codecs/multiformat/jpeg_common.h"

// Bits of the decoders' Huffman look-ahead.
constexpr int kJpegLookBits = 10;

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
  // The decoders' look-ahead (jpeg_dec_huffman.cpp): per pattern of the
  // next kJpegLookBits bits, the code length in bits 8-11 (0: no code that
  // short, the search goes on bit by bit) and the symbol in bits 12-19;
  // when the code and the value bits after it fit the look-ahead, also
  // their total length in bits 0-5 (else 0) and the value, extended, in
  // bits 20-31. The total comes first so that the bits can be taken by it
  // as it stands.
  std::uint32_t fast[1 << kJpegLookBits];
};

// The fields of a look-ahead entry.
inline int funcJPEGFastTotal(std::uint32_t e) { return static_cast<int>(e & 63); }
inline int funcJPEGFastCodeLength(std::uint32_t e) { return static_cast<int>((e >> 8) & 15); }
inline int funcJPEGFastSymbol(std::uint32_t e) { return static_cast<int>((e >> 12) & 0xFF); }
inline int funcJPEGFastRun(std::uint32_t e) { return static_cast<int>((e >> 16) & 15); }
inline int funcJPEGFastValue(std::uint32_t e) { return static_cast<std::int32_t>(e) >> 20; }

struct JPEGQuantTable {
  std::uint8_t tableId, tablePrecision, defined;
  std::uint16_t tableState;           // 0 as read, 2 multipliers built
  std::int16_t values[64];            // natural order
  std::int16_t multipliers[64];
};

struct JpegDecoderState;
// An inverse DCT: 64 coefficients (natural order, not dequantised) and the
// table's multipliers to 8 rows of 8 samples, `stride` bytes apart.
using JpegIdct = void (*)(const std::int16_t* coefficients, const std::int16_t* multipliers,
                          std::uint8_t* out, std::size_t stride);
// The same on two blocks at once, each with its multipliers and place.
using JpegIdctPair = void (*)(const std::int16_t* coefficientsA, const std::int16_t* multipliersA,
                              std::uint8_t* outA, std::size_t strideA, const std::int16_t* coefficientsB,
                              const std::int16_t* multipliersB, std::uint8_t* outB, std::size_t strideB);
// A block placer: 8 x 8 samples into the component's sample buffer at
// output scale.
using JpegPlacer = void (*)(const JpegDecoderState* st, int hFactor, int vFactor,
                            std::uint8_t* buffer, std::uint32_t blockColumn, int blockRow,
                            const std::uint8_t* samples);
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
  bool direct;                        // 1:1 both ways: samples go straight to their place
};

struct JPEGBitReader {
  const std::uint8_t* next;
  const std::uint8_t* end;            // end of the filled window
  std::uint64_t bitBuffer;
  int bitCount;
  bool atMarker;                      // a marker (or the data's end) stopped the reader
  int fakeBits;                       // one-bits appended after the data stopped
};

// The reader's record of the image (its jpegState): the entropy reader
// (bitReader) is `reader`; the block in hand (coefBlock) is one of
// `mcuBlocks`. The method slots of the scan and the output are chosen
// once and bound here or in the scan loops' templates: the Huffman pass
// start and block decoder (startPass, decodeBlock) by the scan's kind,
// the multipliers (buildMultipliers) by funcJPEGMultiplierTable, the
// colour tables (initColorTables) by funcJPEGColorTables.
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
  int simd;                           // vector level of the kernels (codec_cpu.h)
  JpegIdctPair idctPair;              // two blocks at once where the form and level have it
  // The coefficients of the MCU in hand (up to 3 components of 4 x 4 blocks).
  alignas(16) std::int16_t mcuBlocks[48 * 64];
};

// Bytes kept ahead of the entropy reader: more than the longest block takes.
constexpr std::ptrdiff_t kJpegReaderReserve = 1024;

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
// Releases the decoder's memory and fails with `code`: -1.
int funcJPEGFailFreeing(DecompStruct* ds, int code);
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
// The code for a block that could not be decoded: end of image or a
// restart marker where the reader stopped, else `fallback`.
int funcJPEGStoppedCode(const JPEGBitReader& r, int fallback);
int funcJPEGRefillWindow(DecompStruct* ds);
// At a restart point: the expected marker (nextRestart) and its effects.
int funcJPEGReadRestart(DecompStruct* ds);
// Sets up the pixel path of an interleaved output: per-component scale,
// IDCT and placers, methods, multipliers, buffers, colour tables.
int funcJPEGStartOutput(DecompStruct* ds);
// The strip of the MCU row whose first image row at output scale is `d`
// (converted, mapped and handed to rowCallback as far as it lies in the
// crop window); the MCU-row loop itself is in jpeg_dec_loop.h. 0 or -1.
int funcJPEGDeliverStrip(DecompStruct* ds, std::uint64_t d);
// All scans of a frame into the coefficient store, then the output loop.
int funcJPEGDecodeStored(DecompStruct* ds);

// Huffman decoding shared by the sequential and progressive decoders
// (jpeg_dec_huffman.cpp, the small steps inline below).
//
// The bit reader keeps more than 56 bits after every fill. Bytes go in
// one at a time across 0xFF (stuffed zeros skipped, fill bytes merged, a
// marker never consumed: from there on one-bits are appended and counted
// in fakeBits); eight data bytes without an 0xFF among them go in at once.
void funcJPEGFillBitsSlow(JPEGBitReader* r);
// The search for a code longer than the look-ahead; code 34 and -1 when
// none of up to 16 bits matches.
int funcJPEGSlowDecode(const JPEGHuffTable* t, JPEGBitReader* r);
// Fills the 10-bit look-ahead of a table whose codes are derived.
void funcJPEGBuildFastTable(JPEGHuffTable* t);

// One Huffman symbol from the reader, through the scans' own bit steps
// (jpeg_dec_huffman.h); code 34 and -1 when none of up to 16 bits matches.
int funcJPEGHuffDecode(JPEGBitReader* r, const JPEGHuffTable* t);

inline int funcJPEGExtend(int v, int s) {
  return (s > 0 && v < (1 << (s - 1))) ? v - (1 << s) + 1 : v;
}

// Pixel path (jpeg_dec_pixel.cpp).
int funcJPEGComponentScale(DecompStruct* ds, int component, int maxH, int maxV);
int funcJPEGChooseMethods(DecompStruct* ds, int outputKind, int ditherMethod);
int funcJPEGMultiplierTable(DecompStruct* ds, JPEGQuantTable* t);
// The inverse DCT of each form (jpeg_dec_idct.cpp) for the vector level
// (codec_cpu.h), and both forms in place on a block (samples widened back
// into it).
JpegIdct funcJPEGIdctKernel(bool lanes, int simd);
// The two-block kernel of the form for the level, or NULL where there is
// none (the plain form; below AVX2).
JpegIdctPair funcJPEGIdctPairKernel(bool lanes, int simd);
void funcJPEGInverseDCT(const std::int16_t* multipliers, std::int16_t* block);
void funcJPEGInverseDCTMmx(const std::int16_t* multipliers, std::int16_t* block);
// A sample from the last descale of each form: the plain one through the
// 9-bit range table (128 + ((v + 16) >> 5) as a signed 9-bit number,
// clamped), the lane one truncating and saturating. A block whose only
// coefficient is its DC holds 64 times the sample of its dequantised DC.
inline std::uint8_t funcJPEGPlainSample(int v) {
  const int i = ((v + 16) >> 5) & 0x1FF;
  const int s = 128 + (i < 256 ? i : i - 512);
  return static_cast<std::uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
}
inline std::uint8_t funcJPEGLaneSample(std::int16_t v) {
  const int s = 128 + (v >> 5);
  return static_cast<std::uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
}
int funcJPEGColorTables(DecompStruct* ds);
// Chroma that the placers would double both ways is kept as it is and
// doubled by the converter instead (same pixels, less work); sets
// halfChroma when the methods allow it.
void funcJPEGUseHalfChroma(DecompStruct* ds);
// Rows of YCbCr to RGB in AVX2 registers (jpeg_dec_color.cpp), the
// largest multiple of 32 pixels of `pixels`: chroma at half the width (a
// sample to each two pixels, the first pixel on a sample's first column),
// for one luma row or two (y1 and out1, or y1 NULL), or at full width;
// `add` the red, green and blue additions of the colour tables.
void funcJPEGHalfChromaRowsAvx2(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* cb,
                                const std::uint8_t* cr, std::uint8_t* out0, std::uint8_t* out1,
                                std::uint32_t pixels, const std::int16_t* add);
void funcJPEGFullChromaRowAvx2(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                               std::uint8_t* out, std::uint32_t pixels, const std::int16_t* add);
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
