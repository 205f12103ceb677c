// TIFF structures as the image tools read and write them: byte orders and
// field types, the 2048-byte block read at a directory, and the walk along
// a chain of directories that never visits one twice. The page reader, the
// tag editor, the combiner and the byte-order tools all read directories
// through these.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>

constexpr unsigned kTiffII = 0x4949;   // "II", little-endian
constexpr unsigned kTiffMM = 0x4D4D;   // "MM", big-endian
constexpr int kTiffBlockBytes = 2048;  // what is read at a directory

enum TiffFieldType : unsigned {
  kTiffByte = 1,
  kTiffAscii = 2,
  kTiffShort = 3,
  kTiffLong = 4,
  kTiffRational = 5,
  kTiffSByte = 6,
  kTiffUndefined = 7,
  kTiffSShort = 8,
  kTiffSLong = 9,
  kTiffSRational = 10,
  kTiffFloat = 11,
  kTiffDouble = 12,
};

// The tags the tools act on.
enum TiffTagNumber : unsigned {
  kTagSubfileType = 255,
  kTagImageWidth = 256,
  kTagImageLength = 257,
  kTagBitsPerSample = 258,
  kTagCompression = 259,
  kTagPhotometric = 262,
  kTagFillOrder = 266,
  kTagStripOffsets = 273,
  kTagOrientation = 274,
  kTagSamplesPerPixel = 277,
  kTagRowsPerStrip = 278,
  kTagStripByteCounts = 279,
  kTagXResolution = 282,
  kTagYResolution = 283,
  kTagPlanarConfiguration = 284,
  kTagT4Options = 292,
  kTagColorMap = 320,
  kTagTileWidth = 322,
  kTagTileLength = 323,
  kTagTileOffsets = 324,
  kTagTileByteCounts = 325,
};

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
unsigned funcReadTIFFShort(const std::uint8_t* buffer, int position, unsigned byteOrder);
std::uint32_t funcReadTIFFLong(const std::uint8_t* buffer, int position, unsigned byteOrder);
std::uint32_t funcReadTIFFValue(const std::uint8_t* buffer, int position, unsigned byteOrder, unsigned fieldType);

// A 16- or 32-bit value at buffer + position: big-endian for "MM",
// little-endian for any other order.
void funcPutTIFFShort(std::uint8_t* buffer, int position, unsigned value, unsigned byteOrder);
void funcPutTIFFLong(std::uint8_t* buffer, int position, std::uint32_t value, unsigned byteOrder);

// Values of a field type turned into the other byte order in place: 2- and
// 4-byte items reversed, each half of a rational, a double whole; 1-byte
// items stay.
void funcSwapTIFFItems(std::uint8_t* values, std::size_t bytes, unsigned type);
// An entry's 4-byte value field turned into the other byte order: up to
// four 1-byte items stay as they are, a SHORT or SSHORT of count 1 or 2 has
// each 16-bit half swapped, anything else is one 32-bit value.
void funcSwapTIFFValueField(std::uint8_t* field, unsigned type, std::uint32_t count);

struct TiffBlock {
  std::uint8_t bytes[kTiffBlockBytes + 8];
  int filled;                // bytes read; those after them are 0
  std::uint32_t fileOffset;  // where they were read
};
// Up to 2048 bytes at `offset`: the count read, or -1 when the seek does
// not land there.
int funcReadTIFFBlock(int fd, TiffBlock* block, std::uint32_t offset);

// Exactly `bytes` bytes of the file at `offset`: false when the seek misses
// or fewer arrive.
bool funcReadTIFFBytes(int fd, std::uint32_t offset, void* out, std::size_t bytes);

// The 8-byte header in a block read at 0: true for "II" or "MM" with a
// version of 42 or more, with the order and the first directory's offset.
bool funcReadTIFFHeader(const TiffBlock& block, unsigned* byteOrder, std::uint32_t* firstDirectory);

// One directory entry as the readers take it: the value is read by the
// field type when the count is 1, else as the 32-bit field (an offset, or
// several items packed into it).
struct TiffEntry {
  unsigned tag, type;
  std::uint32_t count;
  std::uint32_t value;
  int at;   // position of the entry in the block
};
TiffEntry funcTIFFEntry(const std::uint8_t* block, unsigned index, unsigned byteOrder);

// Limits a reader sets on a directory: the bytes that must arrive at its
// offset and the entry counts it takes.
struct TiffDirectoryRules {
  int minBytes;
  unsigned minEntries, maxEntries;
};
// Reads the directory at `offset` into the block: true when the seek lands,
// at least minBytes arrive, the entry count n lies within the rules and all
// n entries lie within what was read.
bool funcReadTIFFDirectory(int fd, unsigned byteOrder, std::uint32_t offset, const TiffDirectoryRules& rules,
                           TiffBlock* block, unsigned* n);
// The next-directory offset behind n entries; false when it lies beyond
// what was read.
bool funcTIFFNextDirectory(const TiffBlock& block, unsigned n, unsigned byteOrder, std::uint32_t* next);

// Offsets of the directories a walk has visited: a chain that comes back to
// one of them is a loop.
class TiffChain {
 public:
  bool Visit(std::uint32_t offset) { return seen_.insert(offset).second; }

 private:
  std::set<std::uint32_t> seen_;
};

// Walks from the directory at `first` to page `page` (from 1) and leaves it
// in the block: true when it was found. A page beyond the last ends on the
// last directory when lastWhenBeyond is set, and fails otherwise; a loop, a
// directory outside the rules and a page below 1 fail.
bool funcFindTIFFPage(int fd, unsigned byteOrder, std::uint32_t first, int page, const TiffDirectoryRules& rules,
                      bool lastWhenBeyond, TiffBlock* block, unsigned* n);
