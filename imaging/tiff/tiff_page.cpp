// Page layout of image files.
#include "imaging/tiff/tiff_page.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "codecs/multiformat/codec.h"
#include "codecs/tiff/tiff_directory.h"
#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/file_names.h"
#include "imaging/tiff/tiff_page_polarity.h"
#include "platform/files.h"

// One buffer for the whole process: funcReadImageFileInfo hands it to the codec as paletteOut, so
// a later file opened that way may replace the palette of an earlier one. Pages taken by
// funcReadTIFFPageInfo leave it as it was.
std::uint8_t DisplayPalette[768];

namespace {

constexpr int kBlockSize = kTiffBlockBytes;

// What the page reader and the page count take as a directory.
constexpr TiffDirectoryRules kPageRules{kTiffBlockBytes, 40, 4, 0xFFFF};

// Eight bytes at a file offset: from the block when they lie in its first
// 2040 bytes, else from the file.
bool ReadEight(const std::uint8_t* block, std::uint32_t offset, std::uint32_t blockFileOffset, int fd,
               std::uint8_t out[8], int want) {
  // The first test keeps the unsigned subtraction from wrapping for an offset before the block.
  // The second leaves room for 8 bytes behind the start, however few are wanted.
  if (offset >= blockFileOffset && offset - blockFileOffset < kBlockSize - 8) {
    std::memcpy(out, block + (offset - blockFileOffset), static_cast<std::size_t>(want));
    return true;
  }
  // Both callers drop the result, so bytes that a failed read leaves unfilled must count as 0.
  std::memset(out, 0, 8);
  return funcReadTIFFBytes(fd, offset, out, static_cast<std::size_t>(want));
}

}  // namespace

// Gives the whole part of the quotient: 600/2 is 300 and 2999/10 is 299. A denominator of 0 gives
// 1, which is also the answer when the eight bytes cannot be read and stay 0.
std::uint32_t funcReadTIFFRational(const std::uint8_t* block, std::uint32_t valueOffset, std::uint32_t blockFileOffset,
                                   unsigned byteOrder, int fd) {
  std::uint8_t v[8];
  ReadEight(block, valueOffset, blockFileOffset, fd, v, 8);
  std::uint32_t num = funcReadTIFFLong(v, 0, byteOrder);
  std::uint32_t den = funcReadTIFFLong(v, 4, byteOrder);
  return den == 0 ? 1 : num / den;
}

// A failed read that fills nothing gives 0, which the caller cannot tell from a stored 0.
std::uint32_t funcReadTIFFLongAt(const std::uint8_t* block, std::uint32_t offset, std::uint32_t blockFileOffset,
                                 unsigned byteOrder, int fd) {
  std::uint8_t v[8];
  ReadEight(block, offset, blockFileOffset, fd, v, 4);
  return funcReadTIFFLong(v, 0, byteOrder);
}

namespace {

// Whether a 1-bit palette page's colour map (tag 320: 2 reds, 2 greens,
// 2 blues) puts the darker colour first, so that its 0 bits are black.
bool DarkerFirst(int fd, const TiffEntry& e, unsigned order) {
  // Six SHORTs take 12 bytes, too many for the entry's value field, so e.value is the file offset
  // of the map.
  if (e.type != kTiffShort || e.count != 6) return false;
  std::uint8_t v[12];
  if (!funcReadTIFFBytes(fd, e.value, v, sizeof v)) return false;
  // The weights add up to 256, so the largest sum is 65535 * 256 = 16776960 and fits 32 bits. The
  // map holds all reds first: colour 1 has its red at byte 2, green at 6 and blue at 10. Two
  // equally bright colours do not count as darker first.
  auto luma = [&](int i) {
    return 77u * funcReadTIFFShort(v, 2 * i, order) + 150u * funcReadTIFFShort(v, 4 + 2 * i, order) +
           29u * funcReadTIFFShort(v, 8 + 2 * i, order);
  };
  return luma(0) < luma(1);
}

}  // namespace

// Resets the view, walks to the page's directory and translates its tags one by one. An answer of
// 1 can come halfway through the entries, so the view's layout counts only after 0. The
// resolutions are not reset: without their tags they keep what the caller had there.
int funcReadTIFFPageInfo(int fd, BWView* view, int page, TiffPageTags* tags) {
  TiffPageTags unused;
  if (!tags) tags = &unused;
  tags->photometric = 0;
  tags->resolutionUnit = 2;
  view->source = 0;
  view->imageWidth = view->imageHeight = 0;
  view->compression = view->fillOrder = view->rotation = 0;
  view->bytesLeft = 0;
  view->lastRead = 0;
  view->stripBytes = 0;
  funcSetPageBlackIsZero(view, false);
  if (page < 1) return 1;
  const TiffSource source = funcTIFFDescriptorSource(fd);
  auto block = std::make_unique<TiffBlock>();
  if (funcReadTIFFBlock(source, block.get(), 0) < 8) return 1;
  unsigned order = 0;
  std::uint32_t ifd = 0;
  if (!funcReadTIFFHeader(*block, &order, &ifd)) return 1;
  // Read as signed, the test refuses an offset of 0 and those from 0x80000000 up.
  if (static_cast<std::int32_t>(ifd) <= 0) return 1;
  unsigned n = 0;
  if (funcFindTIFFPage(source, order, ifd, page, kPageRules, TiffWalk{false, true}, block.get(), &n) != kTiffReadDone)
    return 1;
  // From here on the block holds the page's own directory, and funcReadTIFFRational needs that
  // block's file offset to find values lying in it.
  ifd = block->fileOffset;
  bool t4Options = false, darkerFirst = false;
  std::uint32_t t4 = 0;
  for (unsigned i = 0; i < n; ++i) {
    const TiffEntry e = funcTIFFEntry(block->bytes(), i, order);
    const unsigned tag = e.tag;
    const std::uint32_t count = e.count, value = e.value;
    switch (tag) {
      case kTagImageWidth: view->imageWidth = value; break;
      case kTagImageLength: view->imageHeight = value; break;
      case kTagBitsPerSample:
        if (value != 1) return 1;
        break;
      case kTagCompression:
        // G3 is entered as BWCompMH for now; the T4Options decide after the loop, whatever the
        // order of the entries.
        if (value == kTiffCompressionNone) view->compression = BWCompRaw;
        else if (value == kTiffCompressionG4) view->compression = BWCompT6;
        else if (value == kTiffCompressionG3) view->compression = BWCompMH;
        else if ((value & 0xFFFF) == kTiffCompressionPackBits) view->compression = BWCompPackBits;
        else return 1;
        break;
      case kTagPhotometric: tags->photometric = value; break;
      // The view counts fill orders from 0: the tag's 1 becomes 0 and its 2 becomes 1.
      case kTagFillOrder: view->fillOrder = value - 1; break;
      case kTagStripOffsets:
        if (count != 1) return 1;
        view->source = value;
        break;
      case kTagOrientation:
        // Rotation counts quarter turns: 6 gives one, 3 gives two, 8 gives three. The mirrored
        // orientations 2, 4, 5 and 7 match no case and leave it at 0.
        if (value == 1) view->rotation = 0;
        else if (value == 3) view->rotation = 2;
        else if (value == 6) view->rotation = 1;
        else if (value == 8) view->rotation = 3;
        break;
      case kTagStripByteCounts:
        if (count != 1) return 1;
        view->stripBytes = value;
        break;
      case kTagXResolution: view->imageResX = funcReadTIFFRational(block->bytes(), value, ifd, order, fd); break;
      case kTagYResolution: view->imageResY = funcReadTIFFRational(block->bytes(), value, ifd, order, fd); break;
      case kTagResolutionUnit: tags->resolutionUnit = value; break;
      case kTagT4Options:
        t4Options = true;
        t4 = value;
        break;
      case kTagColorMap: darkerFirst = DarkerFirst(fd, e, order); break;
      // A tiled page has no strip for the band decoder.
      case kTagTileWidth:
      case kTagTileLength:
      case kTagTileOffsets:
      case kTagTileByteCounts:
        return 1;
      default: break;
    }
  }
  // A T.4 page is one- or two-dimensional by its options, with or without
  // fill before its EOLs (the T.4 decoders skip fill before an EOL).
  if (t4Options && (view->compression == BWCompMH || view->compression == BWCompMR))
    view->compression = (t4 & kT4TwoDimensional) ? BWCompMR : BWCompMH;
  // Settled after the loop, since it takes two entries together: a palette page counts as
  // BlackIsZero only with a colour map that DarkerFirst could read.
  funcSetPageBlackIsZero(view, tags->photometric == kPhotometricBlackIsZero ||
                                   (tags->photometric == kPhotometricPalette && darkerFirst));
  return 0;
}

// The store comes zeroed. The 4 extra bytes keep the request above zero when count or size is 0,
// so 0 comes back only when memory runs out.
std::uintptr_t funcBlockStoreAlloc(std::uint32_t count, std::uint32_t size) {
  std::size_t bytes = static_cast<std::size_t>(count) * size + 4;
  return reinterpret_cast<std::uintptr_t>(std::calloc(bytes, 1));
}

// Blocks lie end to end: with a size of 128, index 3 is at base + 384. An index from count up
// gives null.
void* funcBlockStoreGet(std::uint32_t count, std::uint32_t size, std::uintptr_t base, std::uint32_t index) {
  if (!base || index >= count) return nullptr;
  return reinterpret_cast<std::uint8_t*>(base) + static_cast<std::size_t>(size) * index;
}

int funcBlockStoreFree(std::uint32_t, std::uint32_t, std::uintptr_t block) {
  if (!block) return 0;
  std::free(reinterpret_cast<void*>(block));
  return 1;
}

// Rewinds first, because funcReadTIFFPageInfo has usually moved the descriptor. It fills only
// sizes, kind, resolutions and stripBytes; other fields stay as they were.
int funcReadImageFileInfo(int fd, BWView* view) {
  win::_lseek(fd, 0, SEEK_SET);
  DecompStruct ds;
  if (funcClearDecompStruct(&ds) != 0) {
    funcTrace("%s", funcCodecErrorText(funcGetCodecError()));
    return 2;
  }
  ds.allocateBlocks = &funcBlockStoreAlloc;
  ds.getBlocks = &funcBlockStoreGet;
  ds.releaseBlocks = &funcBlockStoreFree;
  ds.handle = fd;
  ds.paletteOut = DisplayPalette;
  if (funcInitDecomp(&ds) < 0) return 3;
  view->imageWidth = ds.width;
  // Only the height is capped, at 4096 rows: a file of 5000 rows is shown as 4096.
  view->imageHeight = ds.height > 4096 ? 4096 : ds.height;
  if (std::strncmp(ds.formatTag, "BM", 2) == 0) view->compression = BWCompFileBMP;
  else if (std::strncmp(ds.formatTag, "GIF", 3) == 0) view->compression = BWCompFileGIF;
  else if (std::strncmp(ds.formatTag, "PCX", 3) == 0) view->compression = BWCompFilePCX;
  else if (std::strncmp(ds.formatTag, "JPEG", 4) == 0)
    view->compression = ds.componentCount == 3 ? BWCompFileJPEG : BWCompFileJPEGGray;
  else view->compression = BWCompFileOther;
  // A fixed 100 for every codec file; nothing is taken from the file's header.
  view->imageResX = view->imageResY = 100;
  // The whole file stands in for the strip, with 0 bytes when the seek fails.
  long end = win::_lseek(fd, 0, SEEK_END);
  view->stripBytes = end < 0 ? 0 : static_cast<std::uint32_t>(end);
  return 0;
}

int funcOpenImageFile(void*, const char* name, BWView* view, int page) {
  if (!name || !view) return 1;
  int fd = win::_open(name, win::oRdOnly | win::oBinary);
  if (fd < 0) return 1;
  // Must come before the page is read: funcReadTIFFPageInfo puts the BlackIsZero mark into these
  // same flags, and setting them later would wipe it out.
  view->renderFlags = 3;
  view->fd = fd;
  int ok = funcReadTIFFPageInfo(fd, view, page) == 0;
  // The codec is tried for page 1 only, so page 2 of a file that is no TIFF fails.
  if (!ok && page == 1) ok = funcReadImageFileInfo(fd, view) == 0;
  win::_close(fd);
  if (!ok) return 1;
  BWViewFitImage(view);
  return 0;
}

int funcGetTIFFPageCount(const char* name) {
  if (!name) return kStatusFileOpen;
  int fd = win::_open(name, win::oRdOnly | win::oBinary);
  if (fd < 0) return kStatusFileOpen;
  std::unique_ptr<TiffBlock> block(new (std::nothrow) TiffBlock);
  if (!block) {
    win::_close(fd);
    return kStatusNoMemory;
  }
  const TiffSource source = funcTIFFDescriptorSource(fd);
  funcReadTIFFBlock(source, block.get(), 0);
  unsigned order = 0;
  std::uint32_t ifd = 0;
  int count = 0;
  if (!funcReadTIFFHeader(*block, &order, &ifd)) {
    count = 1;
  } else {
    // A chain that comes back to a directory already counted ends there; a
    // directory read counts as a page even when the file ends before its
    // link to the next one.
    TiffChain chain;
    unsigned n = 0;
    // Visit refuses an offset seen before, which ends a looping chain. When the first offset is 0
    // or its directory cannot be read, the count stays 0.
    while (ifd != 0 && chain.Visit(ifd) && funcReadTIFFDirectory(source, order, ifd, kPageRules, block.get(), &n)) {
      ++count;
      if (!funcTIFFNextDirectory(*block, n, order, &ifd)) break;
    }
  }
  win::_close(fd);
  return count;
}

int funcQUORGetPageCount(const char* name) {
  return funcGetTIFFPageCount(funcCleanFileName(name));
}
