// The codec core: detection, dispatch, memory windows, crop, error texts
// and the processor identification.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "codecs/multiformat/codec.h"
#include "codecs/multiformat/codec_block_store.h"
#include "codecs/multiformat/codec_cpu.h"
#include "codecs/multiformat/codec_io.h"
#include "platform/system.h"
#include "tests/codecs/multiformat/codec_test_util.h"

using namespace codec_test;

namespace {

Decoded DetectOnly(const Bytes& b) { return DecodeMemory(b); }

TEST(CodecDetect, ShortAndUnknownSourcesAreRefused) {
  EXPECT_EQ(DetectOnly({'B', 'M', 0, 0, 0, 0}).error, kCodecReadFailed);   // six bytes
  EXPECT_EQ(DetectOnly({'X', 'Y', 'Z', 0, 0, 0, 0}).error, kCodecBadHeaderId);
  EXPECT_EQ(DetectOnly({'I', 'I', 0x2C, 0, 8, 0, 0, 0}).error, kCodecBadHeaderId);  // "II" without '*'
  // "MM" reaches the TIFF reader, which fails with its own code; so does
  // BigTIFF in either byte order (version 43): the new version of TIFF.
  const int mm = DetectOnly({'M', 'M', 0, 44, 0, 0, 0, 8}).error;
  EXPECT_NE(mm, kCodecBadHeaderId);
  EXPECT_NE(mm, 0);
  EXPECT_EQ(DetectOnly({'I', 'I', 0x2B, 0, 8, 0, 0, 0}).error, kCodecTiffVersion);
  EXPECT_EQ(DetectOnly({'M', 'M', 0, 0x2B, 0, 8, 0, 0}).error, kCodecTiffVersion);
}

TEST(CodecDetect, NullContextsAndMissingTargets) {
  EXPECT_EQ(funcClearCompStruct(nullptr), -1);
  EXPECT_EQ(funcGetCodecError(), kCodecNullContext);
  EXPECT_EQ(funcInitComp(nullptr), -1);
  EXPECT_EQ(funcInitDecomp(nullptr), -1);
  EXPECT_EQ(funcGetCodecError(), kCodecNullContext);
  CompStruct cs;
  funcClearCompStruct(&cs);
  EXPECT_EQ(cs.handle, -1);
  std::strcpy(cs.formatTag, "BMP");
  EXPECT_EQ(funcInitComp(&cs), -1);
  EXPECT_EQ(funcGetCodecError(), kCodecBadHandle);
  DecompStruct ds;
  funcClearDecompStruct(&ds);
  EXPECT_EQ(funcInitDecomp(&ds), -1);
  EXPECT_EQ(funcGetCodecError(), kCodecBadHandle);
}

TEST(CodecDispatch, TagsAreComparedWhole) {
  Bytes window(4096);
  struct Case {
    const char* tag;
    bool known;
  } cases[] = {{"jpeg", false}, {"JPEGX", false}, {"BMPX", false}, {"JPEG", true},
               {"JPEGG", true}, {"PROG", true}, {"PROGG", true}};
  for (const Case& c : cases) {
    CompStruct cs;
    funcClearCompStruct(&cs);
    cs.memBase = window.data();
    cs.windowSize = static_cast<std::int64_t>(window.size());
    std::strcpy(cs.formatTag, c.tag);
    cs.width = cs.height = 8;
    cs.bitsPerPixel = 24;
    cs.rowsPerCall = 8;
    const int r = funcInitComp(&cs);
    if (c.known)
      EXPECT_TRUE(r == 0 || funcGetCodecError() != kCodecBadHeaderId) << c.tag;
    else
      EXPECT_EQ(funcGetCodecError(), kCodecBadHeaderId) << c.tag;
    if (r == 0) funcEndComp(&cs);
    if (!c.known) {
      EXPECT_EQ(funcEndComp(&cs), -1);
    }
  }
}

TEST(CodecDispatch, WriterStartsRefuseHandleZero) {
  Bytes palette(768, 0);
  for (const char* tag : {"BMP", "PCX", "GIF"}) {
    CompStruct cs;
    funcClearCompStruct(&cs);
    cs.handle = 0;
    std::strcpy(cs.formatTag, tag);
    cs.width = cs.height = 4;
    cs.bitsPerPixel = 8;
    cs.rowsPerCall = 1;
    cs.palette = palette.data();
    cs.paletteInput = 1;
    EXPECT_EQ(funcInitComp(&cs), -1) << tag;
    EXPECT_EQ(funcGetCodecError(), kCodecBadHandle) << tag;
  }
}

TEST(CodecMemoryWindow, WritesAreCutAtTheWindowAndSeeksStayInside) {
  std::uint8_t block[16] = {};
  CompStruct cs;
  funcClearCompStruct(&cs);
  cs.memBase = block;
  cs.windowSize = 8;
  const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(funcCompWrite(&cs, data, 8), 8);
  EXPECT_EQ(funcCompWrite(&cs, data, 1), 0);
  EXPECT_EQ(block[8], 0);
  EXPECT_EQ(funcCompSeek(&cs, 8, SEEK_SET), -1);
  EXPECT_EQ(funcCompSeek(&cs, -1, SEEK_SET), -1);
  EXPECT_EQ(funcCompSeek(&cs, 0, SEEK_END), -1);
  EXPECT_EQ(funcCompSeek(&cs, -3, SEEK_END), 5);
  EXPECT_EQ(funcCompSeek(&cs, 1, SEEK_CUR), -1);
  EXPECT_EQ(funcCompWrite(&cs, data, 8), 3);
  EXPECT_EQ(block[5], 1);
  // A start exactly at the window's end cannot begin.
  std::strcpy(cs.formatTag, "BMP");
  cs.startOffset = 8;
  EXPECT_EQ(funcInitComp(&cs), -1);
  EXPECT_EQ(funcGetCodecError(), kCodecSeekFailed);

  DecompStruct ds;
  funcClearDecompStruct(&ds);
  ds.memBase = block;
  ds.memSize = 6;
  std::uint8_t got[8] = {};
  EXPECT_EQ(funcDecompPeek(&ds, got, 8), 6);
  EXPECT_EQ(ds.readPos, 0);
  EXPECT_EQ(funcDecompSeek(&ds, 4, SEEK_SET), 4);
  EXPECT_EQ(funcDecompRead(&ds, got, 8), 2);
  EXPECT_EQ(funcDecompRead(&ds, got, 8), 0);
  EXPECT_EQ(funcDecompSeek(&ds, 6, SEEK_SET), -1);
}

TEST(CodecMemoryWindow, FailedDescriptorSeeksAreReported) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);   // a pipe cannot be positioned
  const std::uint8_t gif[8] = {'G', 'I', 'F', '8', '7', 'a', 0, 0};
  ASSERT_EQ(::write(fds[1], gif, sizeof gif), 8);
  DecompStruct ds;
  funcClearDecompStruct(&ds);
  ds.handle = fds[0];
  ds.startOffset = 4;
  EXPECT_EQ(funcInitDecomp(&ds), -1);
  EXPECT_EQ(funcGetCodecError(), kCodecSeekFailed);
  CompStruct cs;
  funcClearCompStruct(&cs);
  cs.handle = fds[1];
  std::strcpy(cs.formatTag, "BMP");
  EXPECT_EQ(funcInitComp(&cs), -1);
  EXPECT_EQ(funcGetCodecError(), kCodecSeekFailed);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(CodecErrorText, KnownAndUnknownCodes) {
  EXPECT_STREQ(funcCodecErrorText(1), "File handle appears corrupt.");
  EXPECT_STREQ(funcCodecErrorText(10), "GIF Code was not valid.  File appears corrupt.");
  EXPECT_STREQ(funcCodecErrorText(57), "Error - Unsupported Rotation Value.");
  EXPECT_STREQ(funcCodecErrorText(64), "Start of Scan paramaters invalid or unsupported.");
  EXPECT_STREQ(funcCodecErrorText(73), "Value to color multiply exceeds allowable values.");
  int known = 0;
  for (int code = -5; code < 100; ++code) {
    const bool unknown =
        std::strcmp(funcCodecErrorText(code), "Error code does not match known errors.") == 0;
    known += !unknown;
    if (code == 0 || code == 16 || code == 18 || code == 58 || code == 63 || code == 74) {
      EXPECT_TRUE(unknown) << code;
    }
  }
  // The 64 codes of the table, and the readers' own causes 75 to 77.
  EXPECT_EQ(known, 67);
  EXPECT_STREQ(funcCodecErrorText(75), "BMP stored top row first (negative height) is not supported.");
}

TEST(CodecRowBytes, Kinds) {
  struct Case {
    unsigned w;
    int depth, kind;
    unsigned bytes;
  } cases[] = {{5, 1, 0, 1},  {9, 1, 0, 2},   {5, 4, 0, 3},   {5, 24, 0, 15}, {5, 1, 1, 4},
               {5, 24, 1, 16}, {33, 8, 1, 36}, {5, 1, 2, 2},   {17, 1, 2, 4},  {5, 4, 2, 8},
               {17, 4, 2, 16}, {5, 8, 2, 6},   {5, 24, 2, 16}, {5, 2, 0, 0},   {5, 8, 3, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(funcRowBytes(c.w, c.depth, c.kind), c.bytes) << c.w << " " << c.depth << " " << c.kind;
  EXPECT_EQ(funcImageBytes(16, 3, 1), 6u);
  EXPECT_EQ(funcImageBytes(16, 3, 4), 24u);
  EXPECT_EQ(funcImageBytes(16, 3, 24), 0u);
}

int CountRows(int, int, int, int, unsigned char*, std::uintptr_t) { return 0; }

TEST(CodecCrop, BatchesOutsideInsideAndAcrossTheWindow) {
  DecompStruct ds;
  funcClearDecompStruct(&ds);
  std::uint8_t rows[8 * 10];
  for (int i = 0; i < 80; ++i) rows[i] = static_cast<std::uint8_t>(i);
  ds.rowBuffer = rows;
  ds.width = 10;
  ds.firstRow = 5;
  ds.outHeight = 4;
  ds.outWidth = 10;
  ds.rowCallback = CountRows;
  ds.rowCounter = 0;
  EXPECT_EQ(funcCropRows(&ds, 5), 0);   // entirely above
  ds.rowCounter = 9;
  EXPECT_EQ(funcCropRows(&ds, 8), 0);   // entirely below
  ds.rowCounter = 3;                    // rows 3..10 straddle the top (5) and bottom (9)
  ds.firstColumn = 2;
  ds.outWidth = 3;
  EXPECT_EQ(funcCropRows(&ds, 8), 4);
  EXPECT_EQ(ds.outRow, 0);
  EXPECT_EQ(rows[0], 22);   // image row 5 (batch row 2), column 2
  EXPECT_EQ(rows[3], 32);   // next kept row, outWidth apart
  ds.rowCounter = 6;
  ds.outWidth = 10;
  ds.firstColumn = 0;
  EXPECT_EQ(funcCropRows(&ds, 8), 3);
  EXPECT_EQ(ds.outRow, 1);
}

TEST(CodecBlockStore, HeapUnitsComeBackZeroedAndBounded) {
  const std::uintptr_t store = funcHeapAllocateBlocks(5, 384);
  ASSERT_NE(store, 0u);
  auto* first = static_cast<std::uint8_t*>(funcHeapGetBlocks(5, 384, store, 0));
  auto* last = static_cast<std::uint8_t*>(funcHeapGetBlocks(5, 384, store, 4));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last - first, 4 * 384);
  for (int i = 0; i < 384; ++i) ASSERT_EQ(last[i], 0);
  EXPECT_EQ(funcHeapGetBlocks(5, 384, store, 5), nullptr);
  EXPECT_EQ(funcHeapAllocateBlocks(0, 384), 0u);
  EXPECT_NE(funcHeapReleaseBlocks(5, 384, store), 0);
  EXPECT_EQ(funcHeapReleaseBlocks(5, 384, 0), 0);
}

// Processors for the CPUID seam.
unsigned gLeafCalls = 0;
bool IntelWithMmx(unsigned leaf, unsigned r[4]) {
  ++gLeafCalls;
  if (leaf == 0) {
    r[0] = 1;
    std::memcpy(&r[1], "Genu", 4);
    std::memcpy(&r[3], "ineI", 4);
    std::memcpy(&r[2], "ntel", 4);
    return true;
  }
  if (leaf == 1) {
    r[0] = 0x0633;   // family 6
    r[1] = r[2] = 0;
    r[3] = (1u << 23) | 1u;
    return true;
  }
  return false;
}
bool OtherVendorWithMmx(unsigned leaf, unsigned r[4]) {
  if (!IntelWithMmx(leaf, r)) return false;
  if (leaf == 0) std::memcpy(&r[1], "Auth", 4);
  return true;
}
bool NoCpuid(unsigned, unsigned*) { return false; }

TEST(CodecCpu, MmxOnlyOnIntelAndCachedPerSide) {
  plat::SetCpuidHook(IntelWithMmx);
  funcResetMmxCache();
  EXPECT_EQ(funcHasMMX(), 1);
  EXPECT_EQ(funcIdentifyCPU(), 6);
  EXPECT_EQ(funcCPUDescription().fpuPresent, 1);
  gLeafCalls = 0;
  EXPECT_EQ(funcMmxForWriting(0), 0);
  EXPECT_EQ(gLeafCalls, 0u);   // a request of 0 runs no detection
  EXPECT_EQ(funcMmxForWriting(1), 1);
  EXPECT_EQ(funcMmxForReading(1), 1);
  const unsigned afterBoth = gLeafCalls;
  plat::SetCpuidHook(OtherVendorWithMmx);
  EXPECT_EQ(funcMmxForWriting(1), 1);   // cached
  EXPECT_EQ(gLeafCalls, afterBoth);
  funcResetMmxCache();
  EXPECT_EQ(funcMmxForWriting(1), 0);
  EXPECT_EQ(funcIdentifyCPU(), 4);
  EXPECT_EQ(funcCPUDescription().vendorIntel, 0);
  plat::SetCpuidHook(NoCpuid);
  EXPECT_EQ(funcHasMMX(), 0);
  EXPECT_EQ(funcCPUDescription().cpuidPresent, 0);
  plat::SetCpuidHook(nullptr);
  funcResetMmxCache();
}

}  // namespace
