// The 1-bit band decoder and view: shows a 1-bit page at any zoom and in
// any quarter-turn rotation, band by band, without holding the page.
//
// Calling order for a page: zero and fill the view with `control` = 1,
// call BWDecompBand until it answers 8 or more (16 the page is done, 8 the
// view could not be initialised); after each 4 call BWGetBandRect and take
// rowBytes * bandRows bytes of `band`.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/bilevel/bw_common.h"

// `control` bits.
enum : std::uint32_t {
  BWViewInit = 0x01,         // initialise on the next BWDecompBand
  BWViewBytesLeftSet = 0x20, // `bytesLeft` was set by the caller
  BWViewChunkSet = 0x40,     // `chunkSize` was set by the caller
  BWViewNoClamp = 0x80,      // BWDecompInit leaves the view unclamped
};
// `renderFlags` bits.
enum : std::uint32_t {
  BWRenderOrRows = 1,    // OR every decoded row into the output row
  BWRenderKeepThin = 2,  // keep shrinking black runs one pixel wide
  // The page stores black as 0 (BlackIsZero, or a 1-bit palette whose
  // first colour is the darker): its pixels are turned round as they are
  // drawn, so the band shows 1 = black; what lies beyond the page (right
  // of it, below it, rows past a coding error) stays white.
  BWRenderBlackIsZero = 0x100,
};
// Results of BWDecompBand.
enum : int {
  BWBandReady = 4,
  BWBandFailed = 8,
  BWBandPageDone = 16,
};

// Input split into strips (selected by BWCompStripTable in `compression`).
struct BWStripTable {
  std::uint32_t rowsPerStrip;
  std::uint32_t lastStrip;      // index of the last strip
  std::uint32_t currentStrip;
  std::uint32_t stripBytesLeft; // unread bytes of the current strip
  const std::uintptr_t* offsets;   // file offsets, or memory addresses
  const std::uint32_t* byteCounts;
  std::uint32_t sourceKind;     // 1: the offsets are memory addresses
  std::uintptr_t memCursor;
};

struct BWView {
  std::int32_t fd;             // source descriptor, -1 for memory
  // File offset of the coded data, their address (fd -1), or a
  // BWStripTable* when `compression` includes BWCompStripTable.
  std::uintptr_t source;
  std::uint32_t imageWidth, imageHeight;
  std::uint32_t viewWidth, viewHeight;   // viewWidth a nonzero multiple of 8
  std::int32_t zoomX, zoomY;             // 1/2048: 2048 is 1:1
  std::uint32_t originX, originY;
  std::uint32_t imageResX, imageResY, displayResX, displayResY;
  std::uint32_t control;
  std::uint32_t compression;
  std::uint32_t fillOrder;
  std::uint32_t rotation;                // quarter turns clockwise
  std::uint32_t renderFlags;
  std::uint32_t visibleWidth, visibleHeight;
  std::uint32_t outRow, line, bandRows;
  std::uint8_t* band;
  std::uint8_t* input;
  std::uint32_t bandSize, inputSize;
  BWChangeList curChanges, refChanges;
  std::int32_t* columnMap;               // imageWidth + 1 entries
  std::uint8_t* rotateBuffer;
  std::int32_t lastRead;
  std::uint32_t inputPos, yPhase, bitBuffer, bitCount;
  std::uint32_t pageDone;
  std::uint32_t rowBytes, bandCapacity;
  std::uint32_t linesSkipped;
  std::uint32_t outWidth, outHeight;     // output size before rotation
  std::int32_t errorLine, errorCode;
  // How many more bytes may be read. Memory sources must set it (with
  // BWViewBytesLeftSet): a memory source without it is refused.
  std::int32_t bytesLeft;
  std::uint32_t chunkSize;               // 8192 unless set; 1..16384
  std::uint32_t stripBytes;              // kept for the caller
  std::uintptr_t memCursor;
  // Decoder-owned: the first image row of the strip in the input buffer.
  std::uint32_t stripFirstLine;
  // Decoder-owned, with BWRenderBlackIsZero only: the row turned round
  // before it is scaled and drawn.
  BWChangeList turnedChanges;
};

// Where the last band goes in the view.
struct BWBandRect {
  std::uint32_t rotation;
  std::uint32_t width;  // pixels
  std::uint32_t rows;
  std::int32_t x, y;    // top-left corner in view pixels
};

// View geometry (integer arithmetic, truncating division).
void BWViewClamp(BWView* view);
void BWViewPointToImage(const BWView* view, int x, int y, int* imageX, int* imageY);
void BWViewImageToPoint(const BWView* view, int x, int y, int* viewX, int* viewY);
void BWViewFitImage(BWView* view);
void BWViewZoomRect(BWView* view, int x0, int y0, int x1, int y1);
void BWViewStretchRect(BWView* view, int x0, int y0, int x1, int y1);
void BWViewStretchImage(BWView* view);
void BWViewPan(BWView* view, int dx, int dy);
void BWViewScroll(BWView* view, int dx, int dy);
void BWViewZoomBy(BWView* view, int factor);

// Band decoding.
int BWDecompInit(BWView* view);  // 0 or 8
int BWDecompBand(BWView* view);  // 4, 16 or 8
BWView* BWGetBandRect(BWView* view, BWBandRect* rect);
void BWDecompFree(BWView* view);
// For callers that decode the rows themselves with BWDecodeLine after
// BWDecompInit: keeps the input window at least inputSize - chunkSize
// bytes ahead of `inputPos`, as the band loop does before every row.
void BWRefillInput(BWView* view);

// Reads up to `length` bytes into `destination` from the descriptor, or
// from memory at `*memCursor` when fd is -1, bounded by `*bytesLeft`;
// `seek` 1 positions at `offset` first. A short read leaves 0x00 0x01
// pairs behind the data (at most 8, within `length`). Answers the bytes
// read, or -1 for a failed file read.
int BWReadInput(int fd, std::uint8_t* destination, int length, int fillOrder, int seek,
                std::uintptr_t offset, std::int32_t* bytesLeft, std::uintptr_t* memCursor);
int BWReadStrip(int fd, std::uint8_t* destination, int length, int fillOrder,
                BWStripTable* table, int restart);

// Turns a band of view->outWidth x view->bandRows pixels (both multiples
// of 8) by view->rotation: 1 a quarter turn clockwise ((x, y) to
// (rows-1-y, x)), 2 a half turn, 3 anticlockwise ((x, y) to
// (y, width-1-x)); any other rotation leaves `destination` untouched.
void BWRotateBand(const BWView* view, const void* source, void* destination,
                  std::size_t byteCount);
// Sets the row's bits start .. end-1 of every pair with start < width.
void BWOrRuns(std::uint8_t* row, const std::int32_t* list, int width);
void BWScaleChanges(const std::int32_t* columnMap, const std::int32_t* list, std::int32_t* output,
                    int imageWidth, int outWidth, int originX);
void BWScaleChangesKeepThin(const std::int32_t* columnMap, const std::int32_t* list,
                            std::int32_t* output, int imageWidth, int outWidth, int originX);
// 0, or 1 image wider than 128000, 2 origin at or beyond the width, 3 zoom
// outside 1..32767, 4 output wider than 128000.
int BWBuildColumnMap(std::int32_t* map, int imageWidth, int outWidth, int zoom, int origin);
