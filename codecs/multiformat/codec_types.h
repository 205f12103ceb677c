// Shared conventions of the multi-format codec: the row functions, the
// progressive coefficient store and the format tags.
//
// How a format plugs in
// ---------------------
// The core (codec_core.cpp) dispatches by the format tag through two small
// method tables (codec_formats.h): one row per writer tag {tag, compared
// length, colour space to set, start, end} and one per reader tag {tag,
// compared length, decode, progressive decode}; header readers are chosen
// by the source's first bytes. A format supplies the functions named in
// codec_formats.h and keeps its private working state behind the opaque
// pointers of the context records (CompStruct::jpeg, DecompStruct::jpeg,
// ...), allocated by its start or header reader and freed by its end or
// decoder; the JPEG writer (jpeg_enc_*.cpp) and reader (jpeg_dec_*.cpp)
// are formats of this kind.
#pragma once
#include <cstddef>
#include <cstdint>

// Reading side: (first column, first row, end column, end row, rows,
// userData) for the rows [first row, end row) of the output, packed one
// after another. Answer 0 to go on; anything else stops decoding (code 14).
using CodecRowFunc = int (*)(int firstColumn, int firstRow, int endColumn, int endRow,
                             unsigned char* rows, std::uintptr_t userData);

// Writing side: the line function a writer's start stores in
// CompStruct::lineFunc. The caller hands over one band per call: first
// column 0, end column = width, rows [first row, end row), top row first,
// packed. 0 to go on, else the failing CodecLastError code. The writer
// finds its context through the current CompStruct (codec_io.h).
using CodecLineFunc = int (*)(int firstColumn, int firstRow, int endColumn, int endRow,
                              const unsigned char* rows);

// CodecBlockStore: caller storage for the quantised coefficients of a
// progressive JPEG, one unit per MCU (unit size = 128 x blocks per MCU: 16-bit
// coefficients, see jpeg_common.h).
// allocate answers a nonzero handle (0: code 54) whose units read back
// zeroed; get answers the address of unit `index` (NULL: code 55); release
// answers nonzero on success (0: code 2). codec_block_store.h offers a
// ready-made heap store.
using CodecAllocateBlocks = std::uintptr_t (*)(std::uint32_t count, std::uint32_t unitSize);
using CodecGetBlocks = void* (*)(std::uint32_t count, std::uint32_t unitSize,
                                 std::uintptr_t storage, std::uint32_t index);
using CodecReleaseBlocks = int (*)(std::uint32_t count, std::uint32_t unitSize,
                                   std::uintptr_t storage);

// Sizes of the reader's input window.
constexpr std::uint32_t kCodecWindowSize = 8192;
constexpr std::uint32_t kCodecDetectBufferSize = 9248;

// Working state that belongs to one format; defined by that format.
struct JpegEncoderState;   // JPEG writer (jpeg_enc.h)
struct JpegDecoderState;   // JPEG reader (jpeg_dec.h)
struct ColorMap;           // pixel_services.h
