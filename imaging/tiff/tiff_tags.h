// The TIFF tag editor: single tags read straight from a file, and the
// TiffTagTable, one module-level table of up to 35 directory entries that
// is loaded from a page, edited, and written out as a new file in either
// byte order with the page's image data. The code-line tag calls, the white
// border and the byte-order writer share the one table, so one edit runs at
// a time.
#pragma once
#include <cstdint>

constexpr int kTiffTagTableSize = 35;

// One entry. Values of 4 bytes or less stand in `value` as the bytes of the
// value field in little-endian order (a SHORT or BYTE of count 1 as the
// number itself, two SHORTs as low and high half, up to four BYTE or ASCII
// characters as bytes 0 to 3); larger values are in `data`, little-endian,
// and `value` is the offset they had in the source.
struct TiffTagEntry {
  std::uint16_t tag, type;
  std::uint32_t count;
  std::uint32_t value;
  const std::uint8_t* data;   // null for a value of 4 bytes or less, or when no memory was had
};

// Codes of the file readers (not status codes): 0 done, 1 the file cannot
// be opened, 2 no memory, 3 not a TIFF ("MM" too for funcLoadTIFFTags),
// 4 a directory cannot be reached (or, for funcGetTIFFTag, a value cannot
// be read in full), 5 tag not present / a directory of fewer than 5 or more
// than 29 entries, 6 a field type outside 1 to 5, 7 no memory for a value,
// 8 a value that cannot be read in full, 9 several strips or a tiled page.
// A page beyond the last one is read from the last directory, or, with
// lastWhenBeyond false, is not found (4).
int funcGetTIFFTag(const char* file, int page, int tag, void* buffer, unsigned length, bool lastWhenBeyond = true);
int funcGetTIFFTagType();            // field type of the tag last found, 0 before
std::uint32_t funcGetTIFFTagCount(); // its count
int funcListTIFFTags(const char* file, int page, int* entryCount, unsigned short* tags, int bufferBytes);
int funcLoadTIFFTags(const char* file, int page);

// Whether an entry's value is one a TIFF reader takes on a bilevel
// single-strip page (libtiff refuses the directory otherwise): ImageWidth
// and ImageLength from 1 to 2^31 - 1, BitsPerSample and SamplesPerPixel 1,
// RowsPerStrip from 1, FillOrder and PlanarConfiguration 1 or 2,
// Orientation 1 to 8, each one number of an integer type. Any value of the
// other tags passes. `value` is the number itself (count 1).
bool funcTIFFBilevelValueValid(unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value);

// Table edits. Insert: 0, 1 no table, 2 full, 3 tag present, 4 a field type
// outside 1 to 5 or a tag outside 0 to 65535, 5 a value of more than 4
// bytes without data, or a negative count. Delete: 0, 1 no table, 2 absent.
// Modify: 0, 1 no table, 4 field type, 2 absent, 5 as insert.
int funcInsertTIFFTag(int tag, unsigned type, int count, int value, const void* data);
int funcDeleteTIFFTag(int tag);
int funcModifyTIFFTag(int tag, unsigned type, int count, int value, const void* data);

// Writes the table with the remembered page's image data as a new file,
// "II" or "MM", and empties the table. 0; 1 no table; 2 the source does not
// open; 3 its page cannot be read; 4 the output cannot be created; 5 no
// memory (an entry without its value included); 6 a write came back short;
// 7 (MM) a field type outside 1 to 5. A failed write leaves the output as
// it was and the table loaded.
int funcWriteTIFFTagsII(const char* output);
int funcWriteTIFFTagsMM(const char* output);

// What the other tools that share the table need of it.
struct TiffTagLoadRules {
  bool eitherOrder;   // "MM" files too, their values turned little-endian
  bool refuseStrips;  // 9 for several strips or a tiled page
  bool dropLayout;    // leave out RowsPerStrip, T4Options and the tile tags
};
// Loads the directory of `page` of the file open on fd (codes 2 to 9 as
// above). Loads that fail before the directory leave the table as it was;
// later failures empty it.
int funcLoadTIFFTagsFd(int fd, int page, const TiffTagLoadRules& rules);
// Replaces the table by these entries (their values copied): 0, or 7 when
// memory runs out (the table is then empty).
int funcReplaceTIFFTagTable(const TiffTagEntry* entries, int count);
void funcSetTIFFTagSource(const char* name, int page);
int funcTIFFTagTableCount();
const TiffTagEntry* funcTIFFTagTableEntry(int index);
void funcEmptyTIFFTagTable();
// Bytes of the entry's value (count x item size).
std::uint64_t funcTIFFTagValueBytes(const TiffTagEntry& entry);
// The table's directory in a byte order into out (2 + 12n + 4 bytes, next
// directory 0): values of more than 4 bytes are given their offsets from
// `offsets` (indexed like the table; ignored for the others). False when an
// entry has a field type outside 1 to 5.
bool funcPutTIFFTagDirectory(std::uint8_t* out, unsigned byteOrder, const std::uint32_t* offsets);
