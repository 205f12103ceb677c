// Sizes of file images in memory.
#include "imaging/memory_image_size.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "codecs/tiff/tiff_directory.h"
#include "platform/memory.h"

namespace {

// Finds where a file image ends by reading the image's own structure. The name or address is first
// resolved to a pointer and the number of bytes left in its block, and that count bounds the reads
// that follow. The leading bytes then choose the method: a TIFF's furthest referenced byte, a
// JPEG's end marker or a BMP's size field.
constexpr unsigned kMinEntries = 4, kMaxEntries = 20;

long TiffSize(const std::uint8_t* p, std::size_t avail) {
  const unsigned order = funcReadTIFFShort(p, 0, kTiffII);
  const std::uint64_t dir = funcReadTIFFLong(p, 4, order);
  if (dir + 2 > avail) return -1;
  const unsigned n = funcReadTIFFShort(p, static_cast<int>(dir), order);
  if (n < kMinEntries || n > kMaxEntries || dir + 2 + 12 * n > avail) return -1;
  // The directory is a 2-byte count, 12 bytes an entry and a 4-byte link: at offset 8 with 12
  // entries it ends at 8 + 144 + 6 = 158. The link's own bytes are covered by the last test
  // against avail.
  std::uint64_t end = dir + 12 * n + 6;
  std::uint64_t stripAt = 0, stripBytes = 0;
  const std::uint8_t* block = p + dir;
  for (unsigned i = 0; i < n; ++i) {
    const TiffEntry x = funcTIFFEntry(block, i, order);
    const std::uint64_t size = funcTIFFValueBytes(x.type, x.count);
    if (x.tag == kTagStripOffsets && x.count == 1) stripAt = x.value;
    else if (x.tag == kTagStripByteCounts && x.count == 1) stripBytes = x.value;
    else if (size > 4) end = std::max<std::uint64_t>(end, x.offset + size);
  }
  if (stripAt == 0 || stripBytes == 0) return -1;
  end = std::max(end, stripAt + stripBytes);
  return end <= avail ? static_cast<long>(end) : -1;
}

}  // namespace

long funcMemoryImageSize(const char* image) {
  if (!image) return -1;
  std::uint8_t* p = nullptr;
  std::size_t avail = 0;
  if (plat::IsMemoryName(image)) {
    if (plat::ResolveMemoryName(image, &p, &avail) != 0) return -1;
  } else {
    // An address: taken only inside live memory, as its "MD:" name would be.
    char name[40];
    plat::FormatMemoryName(image, name, sizeof name);
    if (plat::ResolveMemoryName(name, &p, &avail) != 0) return -1;
  }
  if (avail >= 8) {
    const unsigned order = funcReadTIFFShort(p, 0, kTiffII);
    if ((order == kTiffII || order == kTiffMM) && funcReadTIFFShort(p, 2, order) >= kTiffVersion) return TiffSize(p, avail);
  }
  if (avail >= 2 && p[0] == 0xFF && p[1] == 0xD8) {
    for (std::size_t i = 4; i + 1 < avail; ++i) {
      // The search stops one byte short of the block so that p[i + 1] can be read. After a miss
      // the loop goes on one byte later, so FF FF D9 is still found at its second FF.
      const auto* hit = static_cast<const std::uint8_t*>(std::memchr(p + i, 0xFF, avail - 1 - i));
      if (!hit) break;
      i = static_cast<std::size_t>(hit - p);
      if (p[i + 1] == 0xD9) return static_cast<long>(i + 2);
    }
    return -1;
  }
  if (avail >= 6 && p[0] == 'B' && p[1] == 'M') {
    const std::uint32_t size = funcReadTIFFLong(p, 2, kTiffII);
    return size <= avail ? static_cast<long>(size) : -1;
  }
  return -1;
}
