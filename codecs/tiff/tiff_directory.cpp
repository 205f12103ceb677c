// TIFF directories: values in either byte order, sources, blocks, the
// header, a directory's parts and the walk along the chain.
#include "codecs/tiff/tiff_directory.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "platform/files.h"

bool funcIsTIFFSubDirectoryTag(unsigned tag) {
  return tag == kTagSubIFDs || tag == kTagExifIFD || tag == kTagGPSIFD || tag == kTagInteroperabilityIFD;
}

unsigned funcTIFFTypeBytes(unsigned type) {
  switch (type) {
    case kTiffByte:
    case kTiffAscii:
    case kTiffSByte:
    case kTiffUndefined: return 1;
    case kTiffShort:
    case kTiffSShort: return 2;
    case kTiffLong:
    case kTiffSLong:
    case kTiffFloat: return 4;
    case kTiffRational:
    case kTiffSRational:
    case kTiffDouble: return 8;
    default: return 0;
  }
}

std::uint64_t funcTIFFValueBytes(unsigned type, std::uint64_t count) { return count * funcTIFFTypeBytes(type); }

void funcPutTIFFShort(std::uint8_t* buffer, int position, unsigned value, unsigned byteOrder) {
  std::uint8_t* p = buffer + position;
  if (byteOrder == kTiffMM) {
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value);
  } else {
    funcPutLE16(p, value);
  }
}

void funcPutTIFFLong(std::uint8_t* buffer, int position, std::uint32_t value, unsigned byteOrder) {
  // The high half goes first, so 0x12345678 lands as 12 34 56 78.
  if (byteOrder == kTiffMM) {
    funcPutTIFFShort(buffer, position, value >> 16, byteOrder);
    funcPutTIFFShort(buffer, position + 2, value & 0xFFFF, byteOrder);
  } else {
    funcPutLE32(buffer + position, value);
  }
}

namespace {

// n must be at least 1, since n - 1 would wrap around for 0. The callers pass 2, 4 or 8.
void Reverse(std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0, j = n - 1; i < j; ++i, --j) std::swap(p[i], p[j]);
}

}  // namespace

void funcSwapTIFFItems(std::uint8_t* values, std::size_t bytes, unsigned type) {
  unsigned item = funcTIFFTypeBytes(type);
  // Rationals are two 32-bit numbers; a double is one 8-byte number.
  if (type == kTiffRational || type == kTiffSRational) item = 4;
  // This also stops the unknown types, whose item size of 0 would keep the loop below from ever
  // advancing.
  if (item < 2) return;
  // A partial item at the end stays as it is: 7 bytes of SHORT turn three pairs and leave the last
  // byte.
  for (std::size_t at = 0; at + item <= bytes; at += item) Reverse(values + at, item);
}

void funcSwapTIFFValueField(std::uint8_t* field, unsigned type, std::uint32_t count) {
  const unsigned item = funcTIFFTypeBytes(type);
  if (item == 1 && count <= 4) return;
  // Short values sit in the field from its first byte, so each half turns in place: 01 00 02 00
  // becomes 00 01 00 02. Reversing all four bytes would give 00 02 00 01 and exchange the two
  // values.
  if (item == 2 && (count == 1 || count == 2)) {
    std::swap(field[0], field[1]);
    std::swap(field[2], field[3]);
    return;
  }
  // Five or more 1-byte items, or three or more shorts, do not fit in the field, which then holds
  // an offset and turns as one number.
  Reverse(field, 4);
}

void funcPutTIFFEntry(std::uint8_t* buffer, int position, unsigned tag, unsigned type, std::uint32_t count,
                      std::uint32_t field, unsigned byteOrder) {
  funcPutTIFFShort(buffer, position, tag, byteOrder);
  funcPutTIFFShort(buffer, position + 2, type, byteOrder);
  funcPutTIFFLong(buffer, position + 4, count, byteOrder);
  // The field is written little-endian whatever the order, because how it turns depends on type
  // and count. A SHORT 5 goes in as 05 00 00 00 and becomes 00 05 00 00 for "MM"; written directly
  // as a big-endian long it would be 00 00 00 05, and a reader of the SHORT would get 0.
  funcPutTIFFLong(buffer, position + 8, field, kTiffII);
  if (byteOrder == kTiffMM) funcSwapTIFFValueField(buffer + position + 8, type, count);
}

TiffHeader funcParseTIFFHeader(const std::uint8_t* bytes) {
  // Both marks are two equal bytes, so reading them little-endian works before the order is known.
  TiffHeader h{funcReadTIFFShort(bytes, 0, kTiffII), 0, 0};
  if (h.byteOrder != kTiffII && h.byteOrder != kTiffMM) return TiffHeader{0, 0, 0};
  h.version = funcReadTIFFShort(bytes, 2, h.byteOrder);
  h.firstDirectory = funcReadTIFFLong(bytes, 4, h.byteOrder);
  return h;
}

namespace {

std::int64_t ReadDescriptor(const TiffSource& s, std::uint64_t at, void* out, std::size_t bytes) {
  // The seek takes a long, so a larger offset would change value in the cast below. It is reported
  // as a position that cannot be reached.
  if (at > static_cast<std::uint64_t>(LONG_MAX)) return -1;
  const long offset = static_cast<long>(at);
  if (win::_lseek(s.fd, offset, SEEK_SET) != offset) return -1;
  const int got = win::_read(s.fd, out, static_cast<unsigned>(bytes));
  // A failed read counts as 0 bytes, so funcReadTIFFAt reports it as short and keeps -1 for failed
  // positioning.
  return got < 0 ? 0 : got;
}

}  // namespace

TiffSource funcTIFFDescriptorSource(int fd) {
  TiffSource s;
  s.read = &ReadDescriptor;
  s.fd = fd;
  return s;
}

TiffReadStatus funcReadTIFFAt(const TiffSource& source, std::uint64_t offset, void* out, std::size_t bytes) {
  if (bytes == 0) return kTiffReadDone;
  // The limit keeps the count within the int that a descriptor read returns.
  if (bytes > 0x7FFFFFFF) return kTiffReadShort;
  const std::int64_t got = source.read(source, offset, out, bytes);
  if (got < 0) return kTiffReadSeekFailed;
  return got == static_cast<std::int64_t>(bytes) ? kTiffReadDone : kTiffReadShort;
}

bool funcReadTIFFBytes(int fd, std::uint64_t offset, void* out, std::size_t bytes) {
  return funcReadTIFFAt(funcTIFFDescriptorSource(fd), offset, out, bytes) == kTiffReadDone;
}

bool TiffBlock::Reserve(std::size_t size) {
  if (size <= sizeof fixed_) return true;
  std::unique_ptr<std::uint8_t[]> wide(new (std::nothrow) std::uint8_t[size]());
  if (!wide) return false;
  // The copy must come before the move below, which frees any earlier wide buffer. It takes
  // `filled` bytes, so size must not be less than that. Pointers taken from bytes() earlier no
  // longer point at the block's data afterwards.
  std::memcpy(wide.get(), bytes(), static_cast<std::size_t>(filled));
  wide_ = std::move(wide);
  return true;
}

void TiffBlock::Empty(std::uint32_t offset, std::size_t zeroed) {
  // Dropping the wide buffer makes bytes() return fixed_ again, which the next line clears.
  wide_.reset();
  std::memset(fixed_, 0, zeroed < sizeof fixed_ ? zeroed : sizeof fixed_);
  filled = 0;
  fileOffset = offset;
}

int funcReadTIFFBlock(const TiffSource& source, TiffBlock* b, std::uint32_t offset) {
  b->Empty(offset);
  // Empty has cleared 8 bytes more than are read here, so a value that starts near the end of the
  // block runs into zeros. If positioning fails, the block stays empty.
  const std::int64_t got = source.read(source, offset, b->bytes(), kTiffBlockBytes);
  if (got < 0) return -1;
  b->filled = static_cast<int>(got);
  return b->filled;
}

bool funcReadTIFFHeader(const TiffBlock& b, unsigned* byteOrder, std::uint32_t* firstDirectory) {
  if (b.filled < 8) return false;
  const TiffHeader h = funcParseTIFFHeader(b.bytes());
  if (h.byteOrder == 0 || h.version < kTiffVersion) return false;
  *byteOrder = h.byteOrder;
  *firstDirectory = h.firstDirectory;
  return true;
}

TiffReadStatus funcReadTIFFCount(const TiffSource& source, unsigned order, std::uint32_t offset,
                                 const TiffDirectoryRules& rules, TiffBlock* b, unsigned* n) {
  if (rules.blockBytes > 0) {
    const int got = funcReadTIFFBlock(source, b, offset);
    if (got < 0) return kTiffReadSeekFailed;
    if (got < rules.minBytes || got < 2) return kTiffReadShort;
  } else {
    // Only the count and the slack are cleared here; funcReadTIFFEntries clears the slack again
    // behind the entries.
    b->Empty(offset, 2 + kTiffBlockSlack);
    // kTiffReadDone is 0, so any other status returns at once.
    if (TiffReadStatus s = funcReadTIFFAt(source, offset, b->bytes(), 2)) return s;
    b->filled = 2;
  }
  *n = funcReadTIFFShort(b->bytes(), 0, order);
  return *n < rules.minEntries || *n > rules.maxEntries ? kTiffReadOutsideRules : kTiffReadDone;
}

TiffReadStatus funcReadTIFFEntries(const TiffSource& source, const TiffDirectoryRules& rules, TiffBlock* b,
                                   unsigned n) {
  const std::size_t end = 2 + 12 * static_cast<std::size_t>(n);
  // The entries came with the block, so only their end is checked: 170 entries end at 2042 and fit
  // in 2048 bytes, 171 end at 2054 and do not.
  if (rules.blockBytes > 0) return end <= static_cast<std::size_t>(b->filled) ? kTiffReadDone : kTiffReadShort;
  if (!b->Reserve(end + kTiffBlockSlack)) return kTiffReadNoMemory;
  // The 64-bit sum keeps an offset near 4 GB from wrapping to the start of the file.
  if (TiffReadStatus s = funcReadTIFFAt(source, b->fileOffset + 2ull, b->bytes() + 2, end - 2)) return s;
  std::memset(b->bytes() + end, 0, kTiffBlockSlack);
  b->filled = static_cast<int>(end);
  return kTiffReadDone;
}

TiffReadStatus funcReadTIFFLink(const TiffSource& source, unsigned order, const TiffDirectoryRules& rules,
                                const TiffBlock& b, unsigned n, std::uint32_t* next) {
  // With 3 entries the link lies at 2 + 36 = 38.
  const std::size_t at = 2 + 12 * static_cast<std::size_t>(n);
  std::uint8_t link[4];
  if (rules.blockBytes > 0) {
    if (at + 4 > static_cast<std::size_t>(b.filled)) return kTiffReadShort;
    std::memcpy(link, b.bytes() + at, 4);
  } else if (TiffReadStatus s = funcReadTIFFAt(source, b.fileOffset + static_cast<std::uint64_t>(at), link, 4)) {
    return s;
  }
  *next = funcReadTIFFLong(link, 0, order);
  return kTiffReadDone;
}

bool funcReadTIFFDirectory(const TiffSource& source, unsigned order, std::uint32_t offset,
                           const TiffDirectoryRules& rules, TiffBlock* b, unsigned* n) {
  return funcReadTIFFCount(source, order, offset, rules, b, n) == kTiffReadDone &&
         funcReadTIFFEntries(source, rules, b, *n) == kTiffReadDone;
}

bool funcTIFFNextDirectory(const TiffBlock& b, unsigned n, unsigned order, std::uint32_t* next) {
  // A nonzero blockBytes makes funcReadTIFFLink take the link from the block, so the empty source
  // is never called.
  constexpr TiffDirectoryRules kHeld{kTiffBlockBytes, 0, 0, 0xFFFF};
  return funcReadTIFFLink(TiffSource{}, order, kHeld, b, n, next) == kTiffReadDone;
}

TiffReadStatus funcFindTIFFPage(const TiffSource& source, unsigned order, std::uint32_t offset, int page,
                                const TiffDirectoryRules& rules, const TiffWalk& walk, TiffBlock* b,
                                unsigned* n) {
  if (page < 1) return kTiffReadNoDirectory;
  TiffChain chain;
  bool have = false;
  for (;;) {
    if (offset == 0) {
      // A first offset of 0 fails even with lastWhenBeyond, as no directory has been read yet.
      if (!have || !walk.lastWhenBeyond) return kTiffReadNoDirectory;
      // b and n still hold the count of the last directory, since reading its link changes
      // neither.
      return funcReadTIFFEntries(source, rules, b, *n);   // the last directory, read up to its link
    }
    if (walk.refuseLoops && !chain.Visit(offset)) return kTiffReadLoop;
    if (TiffReadStatus s = funcReadTIFFCount(source, order, offset, rules, b, n)) return s;
    have = true;
    // The wanted page returns before its link is read, so a bad link behind it does no harm. The
    // countdown also ends a walk that follows a loop.
    if (--page == 0) return funcReadTIFFEntries(source, rules, b, *n);
    if (TiffReadStatus s = funcReadTIFFLink(source, order, rules, *b, *n, &offset)) return s;
  }
}
