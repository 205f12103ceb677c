// Multi-page TIFF combining.
#include "imaging/tiff/tiff_combine.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "codecs/bilevel/bw_view.h"
#include "codecs/tiff/tiff_directory.h"
#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/file_names.h"
#include "imaging/tiff/tiff_page.h"
#include "imaging/tiff/tiff_tags.h"
#include "platform/files.h"

namespace {


constexpr int kStartBytes = 64;
constexpr int kNewBlockBytes = 4096;
// A directory of the chain: entries and next pointer within the 2048 bytes
// read at its offset.
constexpr TiffDirectoryRules kChainRules{kTiffBlockBytes, 18, 1, 170};

// The last append: the target's name as the caller gave it, its last
// directory, and the state of the file after the append.
struct Cache {
  std::string name;
  std::uint32_t lastDirectory = 0;
  plat::FileStamp stamp;
};
Cache gCache;

bool WriteAt(int fd, long at, const void* p, unsigned n) {
  return win::_lseek(fd, at, SEEK_SET) == at && win::_write(fd, p, n) == static_cast<int>(n);
}

// The source's first directory as a new directory block in the target's
// order, for the file offset `at`: its size, or 0 when it cannot be built.
std::size_t BuildDirectory(int src, const TiffBlock& dir, unsigned n, unsigned srcOrder, unsigned order,
                           std::uint32_t at, std::uint32_t stripOffset, long srcLength, std::uint8_t* out) {
  // The entries kept: a field type this code knows, and no pointer to a
  // further directory, which would still point into the source.
  unsigned kept = 0;
  for (unsigned i = 0; i < n; ++i) {
    const TiffEntry x = funcTIFFEntry(dir.bytes(), i, srcOrder);
    if (funcTIFFTypeBytes(x.type) != 0 && !funcIsTIFFSubDirectoryTag(x.tag)) ++kept;
  }
  std::memset(out, 0, kNewBlockBytes);
  funcPutTIFFShort(out, 0, kept, order);
  std::size_t pos = 2 + 12 * static_cast<std::size_t>(kept) + 4;
  int stripEntry = -1;
  unsigned k = 0;
  for (unsigned i = 0; i < n; ++i) {
    const TiffEntry x = funcTIFFEntry(dir.bytes(), i, srcOrder);
    if (funcTIFFTypeBytes(x.type) == 0 || funcIsTIFFSubDirectoryTag(x.tag)) continue;
    const int e = static_cast<int>(2 + 12 * k++);
    funcPutTIFFShort(out, e, x.tag, order);
    funcPutTIFFShort(out, e + 2, x.type, order);
    funcPutTIFFLong(out, e + 4, x.count, order);
    if (x.tag == kTagStripOffsets) {
      // One strip, as a LONG: the data follow the block.
      funcPutTIFFShort(out, e + 2, kTiffLong, order);
      funcPutTIFFLong(out, e + 4, 1, order);
      stripEntry = e;
      continue;
    }
    const std::uint64_t size = funcTIFFValueBytes(x.type, x.count);
    if (size <= 4) {
      std::memcpy(out + e + 8, dir.bytes() + x.at + 8, 4);
      if (srcOrder != order) funcSwapTIFFValueField(out + e + 8, x.type, x.count);
      continue;
    }
    pos += pos & 1;
    const std::uint32_t from = x.offset;
    if (pos + size > kNewBlockBytes || static_cast<std::uint64_t>(from) + size > static_cast<std::uint64_t>(srcLength))
      return 0;
    if (!funcReadTIFFBytes(src, from, out + pos, static_cast<std::size_t>(size))) return 0;
    if (srcOrder != order) funcSwapTIFFItems(out + pos, static_cast<std::size_t>(size), x.type);
    funcPutTIFFLong(out, e + 8, at + static_cast<std::uint32_t>(pos), order);
    pos += static_cast<std::size_t>(size);
  }
  if (stripEntry < 0 || stripOffset > static_cast<std::uint64_t>(srcLength)) return 0;
  funcPutTIFFLong(out, stripEntry + 8, at + static_cast<std::uint32_t>(pos), order);
  return pos;
}

// Whether the page of a directory is one readers take as a bilevel
// single-strip page, as the target's new page must be: every layout value
// valid, a width and a length, and all its rows in the one strip.
bool SoundBilevelPage(const TiffBlock& dir, unsigned n, unsigned order) {
  std::uint32_t width = 0, length = 0, rowsPerStrip = UINT32_MAX;
  for (unsigned i = 0; i < n; ++i) {
    const TiffEntry x = funcTIFFEntry(dir.bytes(), i, order);
    if (!funcTIFFBilevelValueValid(x.tag, x.type, x.count, x.value)) return false;
    if (x.tag == kTagImageWidth) width = x.value;
    if (x.tag == kTagImageLength) length = x.value;
    if (x.tag == kTagRowsPerStrip) rowsPerStrip = x.value;
  }
  return width > 0 && length > 0 && rowsPerStrip >= length;
}

}  // namespace

void funcResetCombineCache() { gCache = Cache{}; }

short funcQUORCombineTIFFS(const char* target, const char* source) {
  funcTrace("QUORCombineTIFFS(%s,%s)", target ? target : "", source ? source : "");
  const std::string targetName = funcCleanFileName(target);
  const std::string sourceName = funcCleanFileName(source);
  // A file appended to itself would read the data it appends.
  if (targetName == sourceName || plat::SameFile(targetName.c_str(), sourceName.c_str())) return kStatusBadFileName;
  // The target is changed in place: a link at its name is refused, never
  // followed to the file it names.
  plat::ScopedFd tgt(win::_open(targetName.c_str(), win::oRdWr | win::oBinary | win::oNoFollow));
  if (tgt.get() < 0) return kStatusBadFileName;
  plat::ScopedFd src(win::_open(sourceName.c_str(), win::oRdOnly | win::oBinary));
  if (src.get() < 0) return kStatusBadFileName;

  BWView targetView{}, sourceView{};
  if (funcReadTIFFPageInfo(tgt.get(), &targetView, 1) != 0 || funcReadTIFFPageInfo(src.get(), &sourceView, 1) != 0)
    return kStatusUnsupportedImage;
  std::unique_ptr<TiffBlock> tb(new (std::nothrow) TiffBlock), sb(new (std::nothrow) TiffBlock);
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kNewBlockBytes]);
  if (!tb || !sb || !block) return kStatusNoMemory;
  const TiffSource targetFile = funcTIFFDescriptorSource(tgt.get()), sourceFile = funcTIFFDescriptorSource(src.get());
  if (funcReadTIFFBlock(targetFile, tb.get(), 0) < kStartBytes || funcReadTIFFBlock(sourceFile, sb.get(), 0) < kStartBytes)
    return kStatusFileReadWrite;
  unsigned order = 0, srcOrder = 0;
  std::uint32_t dir = 0, srcDir = 0;
  if (!funcReadTIFFHeader(*tb, &order, &dir) || !funcReadTIFFHeader(*sb, &srcOrder, &srcDir))
    return kStatusUnsupportedImage;
  const long length = win::_filelength(tgt.get()), srcLength = win::_filelength(src.get());
  if (length < 0 || srcLength < 0 || length > static_cast<long>(UINT32_MAX) - 2 * kNewBlockBytes)
    return kStatusUnsupportedImage;

  // The cached last directory holds while the target is the file it was.
  plat::FileStamp stamp;
  if (plat::StampOf(tgt.get(), &stamp) && target && gCache.name == target && gCache.lastDirectory > 8 &&
      gCache.stamp == stamp)
    dir = gCache.lastDirectory;

  // The last directory of the chain, every directory inside the file and
  // visited once.
  TiffChain chain;
  unsigned n = 0;
  std::uint32_t last = 0;
  for (;;) {
    if (dir < 8 || dir >= static_cast<std::uint32_t>(length) || !chain.Visit(dir)) return kStatusUnsupportedImage;
    std::uint32_t next = 0;
    if (!funcReadTIFFDirectory(targetFile, order, dir, kChainRules, tb.get(), &n) ||
        !funcTIFFNextDirectory(*tb, n, order, &next))
      return kStatusUnsupportedImage;
    if (next == 0) {
      last = dir;
      break;
    }
    dir = next;
  }

  // The new directory on a word boundary at the end, the image data behind.
  unsigned srcN = 0;
  if (!funcReadTIFFDirectory(sourceFile, srcOrder, srcDir, kChainRules, sb.get(), &srcN) ||
      !SoundBilevelPage(*sb, srcN, srcOrder))
    return kStatusUnsupportedImage;
  const std::uint32_t at = static_cast<std::uint32_t>(length + (length & 1));
  const std::size_t size = BuildDirectory(src.get(), *sb, srcN, srcOrder, order, at,
                                          static_cast<std::uint32_t>(sourceView.source), srcLength, block.get());
  if (size == 0) return kStatusUnsupportedImage;

  // Append and check; only then link the old last directory to the new one.
  bool ok = true;
  if (length & 1) ok = WriteAt(tgt.get(), length, "", 1);
  ok = ok && WriteAt(tgt.get(), static_cast<long>(at), block.get(), static_cast<unsigned>(size));
  ok = ok && plat::CopyToEnd(src.get(), static_cast<long>(sourceView.source), tgt.get()) == 0;
  std::uint8_t link[4];
  funcPutTIFFLong(link, 0, at, order);
  ok = ok && WriteAt(tgt.get(), static_cast<long>(last + 2 + 12 * n), link, 4);
  if (!ok) {
    win::_chsize(tgt.get(), length);
    gCache = Cache{};
    funcTrace("Disk Write Error in QUORCombineTIFFS");
    return kStatusDiskWrite;
  }
  gCache.name = target ? target : "";
  gCache.lastDirectory = at;
  if (!plat::StampOf(tgt.get(), &gCache.stamp)) gCache = Cache{};
  return 0;
}
