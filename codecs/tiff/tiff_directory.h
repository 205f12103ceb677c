// The one reader of TIFF directories, for the multi-format codec's TIFF
// reader and for the library's TIFF tools above it: values in either byte
// order, the header, a directory's count, entries and link, and the walk
// along a chain of directories to a page. A reader says where its bytes
// come from (a TiffSource: a descriptor, or the codec's own source) and how
// it takes a directory (TiffDirectoryRules: as one block read at its
// offset, as the tools do, or part by part where each part lies, as the
// codec does).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

#include "codecs/byte_order.h"
#include "codecs/tiff/tiff_names.h"

constexpr int kTiffBlockBytes = 2048;  // what a block read takes at an offset

// True for the tags whose value is the offset of a further directory
// (SubIFDs, the Exif, GPS and interoperability directories): a tool that
// moves or converts one directory cannot carry those along.
bool funcIsTIFFSubDirectoryTag(unsigned tag);

// Bytes of one item of a field type (1, 2, 4 or 8), 0 for a type outside
// 1 to 12.
unsigned funcTIFFTypeBytes(unsigned type);
// count items of the type, in 64 bits; 0 for an unknown type.
std::uint64_t funcTIFFValueBytes(unsigned type, std::uint64_t count);

// A 16- or 32-bit value at buffer + position in a byte order ("II" or
// "MM"; 0 for any other), and a value of a field type (BYTE, SHORT, or
// the 32 bits of ASCII, LONG and RATIONAL; 0 for another type).
inline unsigned funcReadTIFFShort(const std::uint8_t* buffer, int position, unsigned byteOrder) {
  const std::uint8_t* p = buffer + position;
  if (byteOrder == kTiffII) return funcGetLE16(p);
  if (byteOrder == kTiffMM) return (p[0] << 8) | p[1];
  return 0;
}
inline std::uint32_t funcReadTIFFLong(const std::uint8_t* buffer, int position, unsigned byteOrder) {
  const std::uint8_t* p = buffer + position;
  if (byteOrder == kTiffII) return funcGetLE32(p);
  if (byteOrder == kTiffMM)
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
  return 0;
}
inline std::uint32_t funcReadTIFFValue(const std::uint8_t* buffer, int position, unsigned byteOrder,
                                       unsigned fieldType) {
  switch (fieldType) {
    case kTiffByte: return buffer[position];
    case kTiffShort: return funcReadTIFFShort(buffer, position, byteOrder);
    case kTiffAscii:
    case kTiffLong:
    case kTiffRational: return funcReadTIFFLong(buffer, position, byteOrder);
    default: return 0;
  }
}
// One item of 1, 2 or 4 bytes (a 1-byte item as it stands).
inline std::uint32_t funcReadTIFFItem(const std::uint8_t* item, unsigned itemBytes, unsigned byteOrder) {
  return itemBytes == 1 ? item[0]
         : itemBytes == 2 ? funcReadTIFFShort(item, 0, byteOrder)
                          : funcReadTIFFLong(item, 0, byteOrder);
}

// A 16- or 32-bit value at buffer + position: big-endian for "MM",
// little-endian for any other order.
void funcPutTIFFShort(std::uint8_t* buffer, int position, unsigned value, unsigned byteOrder);
void funcPutTIFFLong(std::uint8_t* buffer, int position, std::uint32_t value, unsigned byteOrder);

// One 12-byte directory entry at buffer + position in a byte order: tag,
// type and count, and the value field from `field`, its 4 bytes as a
// little-endian number (a SHORT or BYTE of count 1 is the number itself),
// turned for "MM" as funcSwapTIFFValueField turns a field.
void funcPutTIFFEntry(std::uint8_t* buffer, int position, unsigned tag, unsigned type, std::uint32_t count,
                      std::uint32_t field, unsigned byteOrder);

// Values of a field type turned into the other byte order in place: 2- and
// 4-byte items reversed, each half of a rational, a double whole; 1-byte
// items stay.
void funcSwapTIFFItems(std::uint8_t* values, std::size_t bytes, unsigned type);
// An entry's 4-byte value field turned into the other byte order: up to
// four 1-byte items stay as they are, a SHORT or SSHORT of count 1 or 2 has
// each 16-bit half swapped, anything else is one 32-bit value.
void funcSwapTIFFValueField(std::uint8_t* field, unsigned type, std::uint32_t count);

// The 8 bytes that open a file: its byte order (0 when the first two bytes
// are neither "II" nor "MM"), the number after it and the first
// directory's offset, the last two read in that order.
struct TiffHeader {
  unsigned byteOrder;
  unsigned version;
  std::uint32_t firstDirectory;
};
TiffHeader funcParseTIFFHeader(const std::uint8_t* bytes);

// Where a reader's bytes come from. `read` reads up to `bytes` bytes at
// offset `at` of the file into out: the count read, or -1 when the source
// cannot be positioned there.
struct TiffSource {
  std::int64_t (*read)(const TiffSource& source, std::uint64_t at, void* out, std::size_t bytes);
  int fd = -1;               // a descriptor source's descriptor
  void* context = nullptr;   // another source's own state
};
// The file open on a descriptor, read with the runtime's calls.
TiffSource funcTIFFDescriptorSource(int fd);

enum TiffReadStatus {
  kTiffReadDone = 0,
  kTiffReadSeekFailed,    // the source cannot be positioned at the offset
  kTiffReadShort,         // fewer bytes arrived than were wanted
  kTiffReadNoDirectory,   // a directory offset of 0 before the page
  kTiffReadOutsideRules,  // an entry count the reader does not take
  kTiffReadLoop,          // a chain that comes back to a directory
  kTiffReadNoMemory,
};

// Exactly `bytes` bytes at `offset` (none wanted: done without reading),
// and the same of the file open on a descriptor: true when all arrive.
TiffReadStatus funcReadTIFFAt(const TiffSource& source, std::uint64_t offset, void* out, std::size_t bytes);
bool funcReadTIFFBytes(int fd, std::uint64_t offset, void* out, std::size_t bytes);

// What a reader holds of the file: the bytes read at fileOffset, 0 behind
// them. A block read is readable up to 2048 + 8 bytes from the start; a
// directory read part by part keeps its count and entries from 0, however
// many there are, and kTiffBlockSlack bytes behind them.
constexpr std::size_t kTiffBlockSlack = 16;
struct TiffBlock {
  int filled = 0;                // bytes read
  std::uint32_t fileOffset = 0;  // where they were read
  std::uint8_t* bytes() { return wide_ ? wide_.get() : fixed_; }
  const std::uint8_t* bytes() const { return wide_ ? wide_.get() : fixed_; }
  // Emptied for what is read next at `offset`: no bytes, the first
  // `zeroed` of them 0 (all by default).
  void Empty(std::uint32_t offset, std::size_t zeroed = kTiffBlockBytes + 8);
  // Room for `size` bytes from the start, those read kept; false without
  // memory. Room beyond the block is all 0.
  bool Reserve(std::size_t size);

 private:
  std::uint8_t fixed_[kTiffBlockBytes + 8];
  std::unique_ptr<std::uint8_t[]> wide_;
};
// Up to 2048 bytes at `offset`: the count read, or -1 when the source
// cannot be positioned there.
int funcReadTIFFBlock(const TiffSource& source, TiffBlock* block, std::uint32_t offset);

// The header in a block read at 0: true for "II" or "MM" with a version of
// 42 or more, with the order and the first directory's offset.
bool funcReadTIFFHeader(const TiffBlock& block, unsigned* byteOrder, std::uint32_t* firstDirectory);

// One directory entry as the readers take it: the value is read by the
// field type when the count is 1, else as the 32-bit field (an offset, or
// several items packed into it); `offset` is the field as a 32-bit number
// (where a value of more than 4 bytes lies).
struct TiffEntry {
  unsigned tag, type;
  std::uint32_t count;
  std::uint32_t value;
  std::uint32_t offset;
  int at;   // position of the entry in the block
};
inline TiffEntry funcTIFFEntry(const std::uint8_t* block, unsigned index, unsigned byteOrder) {
  TiffEntry e;
  e.at = static_cast<int>(2 + 12 * index);
  e.tag = funcReadTIFFShort(block, e.at, byteOrder);
  e.type = funcReadTIFFShort(block, e.at + 2, byteOrder);
  e.count = funcReadTIFFLong(block, e.at + 4, byteOrder);
  e.offset = funcReadTIFFLong(block, e.at + 8, byteOrder);
  e.value = e.count == 1 ? funcReadTIFFValue(block, e.at + 8, byteOrder, e.type) : e.offset;
  return e;
}

// How a reader takes a directory. With blockBytes kTiffBlockBytes, one
// block is read at the directory's offset, at least minBytes of it must
// arrive, and the count, the entries and the link must all lie within it.
// With blockBytes 0 each part is read where it lies, when it is wanted:
// the count, the entries of the directory a reader stops at, the link of
// one it goes on from. Either way the entry count must lie within
// minEntries to maxEntries.
struct TiffDirectoryRules {
  int blockBytes;
  int minBytes;
  unsigned minEntries, maxEntries;
};

// The directory's entry count at `offset`, into the block (with the rest of
// the block, for block reads).
TiffReadStatus funcReadTIFFCount(const TiffSource& source, unsigned byteOrder, std::uint32_t offset,
                                 const TiffDirectoryRules& rules, TiffBlock* block, unsigned* n);
// The n entries of the directory whose count the block holds, 12 bytes
// each from position 2.
TiffReadStatus funcReadTIFFEntries(const TiffSource& source, const TiffDirectoryRules& rules, TiffBlock* block,
                                   unsigned n);
// The next-directory offset behind its n entries.
TiffReadStatus funcReadTIFFLink(const TiffSource& source, unsigned byteOrder, const TiffDirectoryRules& rules,
                                const TiffBlock& block, unsigned n, std::uint32_t* next);

// Count and entries: true when both are read within the rules.
bool funcReadTIFFDirectory(const TiffSource& source, unsigned byteOrder, std::uint32_t offset,
                           const TiffDirectoryRules& rules, TiffBlock* block, unsigned* n);
// The link of a directory held in a block read as one: false when it lies
// beyond what was read.
bool funcTIFFNextDirectory(const TiffBlock& block, unsigned n, unsigned byteOrder, std::uint32_t* next);

// Offsets of the directories a walk has visited: a chain that comes back to
// one of them is a loop.
class TiffChain {
 public:
  bool Visit(std::uint32_t offset) { return seen_.insert(offset).second; }

 private:
  std::set<std::uint32_t> seen_;
};

// How a walk ends: a page beyond the last one ends on the last directory
// when lastWhenBeyond is set (else it is kTiffReadNoDirectory); a loop
// fails (kTiffReadLoop) when refuseLoops is set, and is followed as its
// links say otherwise.
struct TiffWalk {
  bool lastWhenBeyond;
  bool refuseLoops;
};
// Walks from the directory at `first` to page `page` (from 1) and leaves
// its count and entries in the block; a page below 1 is
// kTiffReadNoDirectory.
TiffReadStatus funcFindTIFFPage(const TiffSource& source, unsigned byteOrder, std::uint32_t first, int page,
                                const TiffDirectoryRules& rules, const TiffWalk& walk, TiffBlock* block,
                                unsigned* n);
