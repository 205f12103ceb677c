// The JPEG writer's own records and the functions its phase modules share:
// driver (jpeg_enc_driver.cpp), marker writer and parameters
// (jpeg_enc_markers.cpp), Huffman coder (jpeg_enc_huffman.cpp) and the
// pixel path (jpeg_enc_pixels.cpp). The records hang off CompStruct::jpeg
// from the start to the end of one image.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/multiformat/comp_struct.h"
#include "codecs/multiformat/jpeg_common.h"

struct JpegQuantTable {
  std::uint8_t installed;
  std::uint8_t precision;   // 1 when an entry exceeds 255
  std::uint8_t written;
  std::uint16_t entry[64];  // natural order
};

struct JpegHuffTable {
  std::uint8_t installed, written, used, built;
  std::uint8_t bits[16];
  std::uint8_t values[256];
  std::uint16_t valueCount;
  std::uint16_t code[256];
  std::uint8_t length[256];   // 0 = no code
  // The sequential block coder's forms (funcDeriveCodes): a symbol's
  // code moved up by its size (the low 4 bits of the symbol), so that the
  // value bits fill in below it, and the length of both, 0 = no code.
  std::uint32_t shifted[256];
  std::uint8_t total[256];
  // AC tables: every symbol of a run 0 to 15 and a size 1 to fastSize has
  // a code, ZRL and EOB too (0 when one of those is missing); wideBits are
  // the magnitude bits from 2^fastSize up.
  std::uint8_t fastSize;
  std::uint16_t wideBits;
  std::uint32_t* counts;      // 257 statistics counts while a pass gathers them
};

// Divisors and the reciprocal form the quantiser uses: for a magnitude n
// (below 2^15 + 1), (n + d/2) / d = ((n + bias) x multiplier >> 16) x
// scale >> 16, exactly; divisors 1 and 2 are taken through their masks.
struct JpegDivisorTable {
  std::uint8_t built;
  alignas(16) std::uint16_t divisor[64];   // natural order
  alignas(16) std::uint16_t bias[64];
  alignas(16) std::uint16_t multiplier[64];
  alignas(16) std::uint16_t scale[64];
  alignas(16) std::uint16_t isOne[64];     // 0xFFFF where the divisor is 1
  alignas(16) std::uint16_t isTwo[64];     // 0xFFFF where it is 2
  std::uint8_t oneOrTwo;                   // an entry of isOne or isTwo is set
};
void funcSetDivisor(JpegDivisorTable* table, int i, std::uint16_t divisor);

using JpegExtractFn = void (*)(const std::uint8_t* samples, std::int16_t* block, std::size_t stride,
                               int e, int f);
using JpegTransformFn = void (*)(std::int16_t* block);
struct JpegDivisorTable;
using JpegTransformQuantiseFn = void (*)(std::int16_t* block, const JpegDivisorTable* table);

// A component's record (componentRecord).
struct JpegComponent {
  std::uint8_t id, h, v, quantTable, dcTable, acTable, inScan;
  std::uint8_t hRepeat, vRepeat, blocksInMcu;
  std::int32_t lastDc;
  JpegHuffTable* dcCodes;
  JpegHuffTable* acCodes;
  JpegDivisorTable* divisors;
  JpegExtractFn extract;
  JpegTransformFn transform;
  JpegTransformQuantiseFn transformQuantise;
  std::uint8_t* samples;      // one MCU row, bufferRowBytes x mcuHeight (+32)
  std::uint32_t unitOffset;   // blocks of the components before it in the MCU
};

// Output cursor (outputCursor): bytes complete in buffer[0, pos); `bits` bits still in
// the accumulator (most significant first), fewer than 32 between calls.
struct JpegCursor {
  std::uint8_t* buffer;
  std::size_t pos;
  std::uint64_t acc;
  int bits;
};

// One scan of a progressive script (scanRecord).
struct JpegScanRecord {
  std::uint8_t component[4];
  std::uint8_t ss, se, ah, al;
};

using JpegConvertFn = void (*)(CompStruct* cs, const std::uint8_t* in, std::uint8_t* y,
                               std::uint8_t* cb, std::uint8_t* cr, int rows, int pixels,
                               int firstColumn, int gap);

// Blocks extracted ahead of the coder at most.
constexpr std::uint32_t kJpegBatchBlocks = 16;

// One block of an MCU: its component, where its area lies in the
// component's sample buffer from the MCU's own first column, and whether
// the driver transforms it straight from the samples (full-resolution
// blocks where AVX2 is there).
struct JpegMcuBlock {
  JpegComponent* comp;
  std::size_t offset;
  bool direct;
};

struct JpegEncoderState {
  JpegComponent comp[3];
  JpegQuantTable quant[4];
  JpegHuffTable dc[2], ac[2];
  JpegDivisorTable divisors[4];
  JpegCursor cursor;
  // Blocks of the MCUs in hand between extraction and coding.
  alignas(16) std::int16_t batch[kJpegBatchBlocks][64];
  JpegComponent* batchComponent[kJpegBatchBlocks];
  const std::uint8_t* batchSamples[kJpegBatchBlocks];   // a direct block's area, else NULL
  JpegMcuBlock mcuBlocks[kJpegBatchBlocks];             // the MCU's blocks in their order
  std::int32_t* rgbTables;          // 8 x 256, plain RGB conversion
  std::uint8_t* indexedTables;      // 3 x 256: Y, Cb, Cr per palette index
  bool identityGray;                // the Y table maps every index to itself
  int (*convertStart)(CompStruct*);
  JpegConvertFn convertRows;
  void (*convertEnd)(CompStruct*);
  int simd;                         // vector level of the kernels (codec_cpu.h)
  bool gather;                      // Huffman pass counts symbols instead of writing
  bool restartForm;                 // header in the restart form
  std::uint32_t rowsReceived;       // caller rows taken so far
  std::uint32_t mcuRowsDone;        // MCU rows processed
  int failedCode;                   // a line function failed: the end reports it
  const JpegScanRecord* script;
};

constexpr std::size_t kJpegOutBufferBytes = 16896;
constexpr std::uint32_t kJpegFlushBytes = 8192;
constexpr std::size_t kJpegCorrectionBytes = 1064;
constexpr unsigned kJpegMaxCorrectionBits = 1000;

// Gray start entries (the core's table sets colorSpace itself).
int funcStartJpegGray(CompStruct* cs);
int funcStartProgressiveGray(CompStruct* cs);

// Driver (jpeg_enc_driver.cpp).
int funcSequentialLine(int firstColumn, int firstRow, int endColumn, int endRow,
                       const unsigned char* rows);
int funcProgressiveLine(int firstColumn, int firstRow, int endColumn, int endRow,
                        const unsigned char* rows);
int funcJpegWriteScans(CompStruct* cs);

// Marker writer, parameters and the output buffer (jpeg_enc_markers.cpp).
int funcJpegFlush(CompStruct* cs);      // 0, or -1 with code 19
int funcJpegFlushAll(CompStruct* cs);
int funcSetJpegDefaults(CompStruct* cs);
int funcQualityScale(int quality);
void funcSetQuantTable(JpegQuantTable* table, const std::uint8_t* base, int scale, bool force8);
void funcPutBytes(CompStruct* cs, const void* bytes, std::size_t n);
int funcWriteFileHeader(CompStruct* cs);
int funcWriteAPP0(CompStruct* cs);
int funcWriteDQT(CompStruct* cs, int n);
int funcWriteDHT(CompStruct* cs, int n, int acClass);
int funcWriteDRI(CompStruct* cs, std::uint16_t interval);
int funcWriteSOF(CompStruct* cs, std::uint8_t code);
int funcWriteSOS(CompStruct* cs);
int funcWriteSegment(CompStruct* cs, std::uint8_t code, const void* bytes, std::size_t n);
int funcWriteEOI(CompStruct* cs);
int funcWriteFrameHeader(CompStruct* cs);
int funcWriteAllTables(CompStruct* cs);
int funcJpegSequentialHeader(CompStruct* cs);
int funcJpegStartProgressive(CompStruct* cs);
int funcJpegRestartHeader(CompStruct* cs);
int funcChooseColorConverter(CompStruct* cs);
// The scripts of three components and of one (colorScanScript,
// grayScanScript).
extern const JpegScanRecord kColorScanScript[];
extern const JpegScanRecord kGrayScanScript[];

// Huffman coder (jpeg_enc_huffman.cpp).
int funcDeriveCodes(JpegHuffTable* table);
int funcHuffmanStart(CompStruct* cs);
int funcEncodeBlock(CompStruct* cs, JpegComponent* comp, const std::int16_t* block);
// `count` blocks one after another (64 coefficients apart), block i with
// comps[i], the output flushed as it fills; 0, or -1 with the code.
int funcEncodeBlocks(CompStruct* cs, JpegComponent* const* comps, const std::int16_t* blocks, int count);
void funcPadByte(JpegCursor* cursor);
void funcWriteRestart(CompStruct* cs);
int funcHuffmanStartPass(CompStruct* cs, bool statistics);
// One stored block of the current scan (statistics or output by the pass).
int funcEncodeProgressiveBlock(CompStruct* cs, JpegComponent* comp, const JpegStoredCoef* block);
int funcFinishPass(CompStruct* cs);
void funcOptimalTable(JpegHuffTable* table, const std::uint32_t* counts);
void funcFreeHuffmanCounts(CompStruct* cs);

// Pixel path (jpeg_enc_pixels.cpp).
int funcRGBConvStart(CompStruct* cs);
void funcRGBConvEnd(CompStruct* cs);
int funcIndexedConvStart(CompStruct* cs);
void funcIndexedConvEnd(CompStruct* cs);
void funcRGBToYCbCr(CompStruct*, const std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*,
                    int, int, int, int);
void funcRGBToGray(CompStruct*, const std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*,
                   int, int, int, int);
void funcRGBToYCbCrMmx(CompStruct*, const std::uint8_t*, std::uint8_t*, std::uint8_t*,
                       std::uint8_t*, int, int, int, int);
void funcRGBToGrayMmx(CompStruct*, const std::uint8_t*, std::uint8_t*, std::uint8_t*,
                      std::uint8_t*, int, int, int, int);
// The plain conversion of the largest multiple of 16 of `pixels` packed
// RGB pixels in AVX2 registers (jpeg_enc_kernels.cpp), Y alone when cb is
// NULL; answers the pixels converted.
int funcRGBToYCbCrAvx2(const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb, std::uint8_t* cr, int pixels);
// The same for the lane form's arithmetic.
int funcRGBToYCbCrLanesAvx2(const std::uint8_t* in, std::uint8_t* y, std::uint8_t* cb, std::uint8_t* cr, int pixels);
void funcIndexedToYCbCr(CompStruct*, const std::uint8_t*, std::uint8_t*, std::uint8_t*,
                        std::uint8_t*, int, int, int, int);
void funcIndexedToGray(CompStruct*, const std::uint8_t*, std::uint8_t*, std::uint8_t*,
                       std::uint8_t*, int, int, int, int);
void funcPadRows(std::uint8_t* buffer, int rows, int start, int end);
void funcChooseExtractors(CompStruct* cs);
void funcExtractFull(const std::uint8_t*, std::int16_t*, std::size_t, int, int);
void funcExtractVertical2(const std::uint8_t*, std::int16_t*, std::size_t, int, int);
void funcExtractHorizontal2(const std::uint8_t*, std::int16_t*, std::size_t, int, int);
void funcExtract2x2(const std::uint8_t*, std::int16_t*, std::size_t, int, int);
void funcExtractGeneral(const std::uint8_t*, std::int16_t*, std::size_t, int, int);
// funcExtract2x2 in AVX2 registers (jpeg_enc_kernels.cpp); the start takes
// it at that level.
void funcExtract2x2Avx2(const std::uint8_t*, std::int16_t*, std::size_t, int, int);
int funcBuildDivisors(CompStruct* cs, JpegComponent* comp);
// The plain transform in 16-bit vector lanes (exact for the extractors'
// level-shifted samples, -128..127), and the same arithmetic one value at
// a time, for any input.
void funcForwardDCT(std::int16_t* block);      // plain path
void funcForwardDCTPortable(std::int16_t* block);
void funcForwardDCTMmx(std::int16_t* block);   // 16-bit lane path
void funcQuantise(std::int16_t* block, const JpegDivisorTable* table);
// The transform of each form and the quantisation in one pass over the
// block (the coefficients stay in registers between them).
void funcTransformQuantise(std::int16_t* block, const JpegDivisorTable* table);
void funcTransformQuantiseMmx(std::int16_t* block, const JpegDivisorTable* table);
// A block's coefficients in zigzag order as the vector step hands them to
// the coder: each one's magnitude, and its value bits (the coefficient,
// one less when it is negative), with a bit per nonzero one (bit k for
// zigzag position k), and whether an AC magnitude has a bit of the
// caller's `wideBits` set.
struct JpegZigzagBlock {
  alignas(32) std::int16_t magnitude[64];
  alignas(32) std::int16_t value[64];
  std::uint64_t nonzero;
  bool wide;
};
// The zigzag step in AVX2 registers (jpeg_enc_kernels.cpp).
void funcZigzagAvx2(const std::int16_t* block, std::uint16_t wideBits, JpegZigzagBlock* out);
// Either form on two blocks quantised with the same table, in AVX2
// registers (jpeg_enc_kernels.cpp).
void funcTransformQuantisePairAvx2(std::int16_t* a, std::int16_t* b, const JpegDivisorTable* table, bool lanes);
// funcExtractFull of the two blocks at sa and sb (rows stride apart) into
// a and b, and the same transform and quantisation, in one pass.
void funcExtractTransformQuantisePairAvx2(const std::uint8_t* sa, const std::uint8_t* sb, std::size_t stride,
                                          std::int16_t* a, std::int16_t* b, const JpegDivisorTable* table, bool lanes);
