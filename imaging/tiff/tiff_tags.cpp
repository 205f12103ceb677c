// The TIFF tag editor and its table.
#include "imaging/tiff/tiff_tags.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "codecs/bilevel/bw_view.h"
#include "codecs/tiff/tiff_directory.h"
#include "core/apilog.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/files.h"

namespace {

// What the editor takes as a page's directory.
constexpr TiffDirectoryRules kEditorRules{kTiffBlockBytes, 40, 4, 64};
// Limits on the entries of a page to be loaded, counted before dropLayout leaves some out. The
// table must have room for the upper one, since the load fills it without a further check.
constexpr unsigned kMinTableEntries = 5, kMaxTableEntries = 29;

// One tag with the memory of its value. `data` owns a value of more than 4 bytes and e.data points
// into it; for a shorter one both are null and the value stands in e.value. Moving an entry keeps
// the block at its address, so e.data stays right in the new place, but the old place keeps a copy
// of the pointer and has to be reset or refilled.
struct Entry {
  TiffTagEntry e{};
  std::unique_ptr<std::uint8_t[]> data;
};

// Entries 0 to count - 1 are in use. Inserting by tag number keeps an ascending table ascending,
// the order TIFF asks of a directory; loading and replacing take the order they are given.
struct TiffTagTable {
  std::array<Entry, kTiffTagTableSize> entries;
  int count = 0;
};

// The module's state: the table, the page and source of the last load, and
// the tag last found by funcGetTIFFTag.
TiffTagTable gTable;
// Together with gSource this tells WriteTable where to fetch the image data, because the table
// holds tags only. funcLoadTIFFTagsFd sets the page but knows no name, so after it the source has
// to be given through funcSetTIFFTagSource.
int gPage = 0;
std::string gSource;
int gFoundType = 0;
std::uint32_t gFoundCount = 0;

bool KnownType(unsigned type) { return type >= kTiffByte && type <= kTiffRational; }

// Resetting an entry frees its value block, so data pointers taken from funcTIFFTagTableEntry end
// here.
void Clear(TiffTagTable* t) {
  for (int i = 0; i < t->count; ++i) t->entries[i] = Entry{};
  t->count = 0;
}

// Looks at every entry in turn and does not rely on their order; a tag that occurs twice gives its
// first place.
int Find(int tag) {
  for (int i = 0; i < gTable.count; ++i)
    if (gTable.entries[i].e.tag == tag) return i;
  return -1;
}

// A value block of size + 8 bytes, zeroed, with the value copied in.
std::unique_ptr<std::uint8_t[]> Block(std::uint64_t size, const void* from) {
  // Keeps size + 8 from wrapping round to a small allocation that the copy would then overrun.
  if (size > SIZE_MAX - 8) return nullptr;
  std::unique_ptr<std::uint8_t[]> b(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size) + 8]());
  if (b && from) std::memcpy(b.get(), from, static_cast<std::size_t>(size));
  return b;
}

// Fills an entry from the arguments of an insert or modify; the checks are
// the caller's.
void Set(Entry* x, int tag, unsigned type, std::uint32_t count, int value, const void* data) {
  x->e.tag = static_cast<std::uint16_t>(tag);
  x->e.type = static_cast<std::uint16_t>(type);
  x->e.count = count;
  const std::uint64_t size = funcTIFFValueBytes(type, count);
  if (size > 4) {
    // No memory: the entry stands without its value, and a write refuses it.
    x->data = Block(size, data);
    // The argument `value` is dropped here: the file offset that belongs in this field is known
    // only when LayOutValues places the value.
    x->e.value = 0;
  } else {
    // Up to 4 bytes are kept as a little-endian number, the first byte lowest: the ASCII value
    // "AB" with its NUL, count 3, is 0x00004241.
    x->data.reset();
    x->e.value = static_cast<std::uint32_t>(value);
  }
  x->e.data = x->data.get();
}

// Checks of a new value common to insert and modify: 0, or 5.
int CheckValue(unsigned type, int count, const void* data) {
  // A value of more than 4 bytes needs data to copy: ASCII with count 5 does, while two SHORTs
  // make exactly 4 bytes and pass without.
  if (count < 0) return 5;
  if (funcTIFFValueBytes(type, static_cast<std::uint32_t>(count)) > 4 && !data) return 5;
  return 0;
}

// Opens a file and reads the directory of a page: 0 with the descriptor
// open, or the code 1 to 4 with it closed.
int OpenPage(const char* file, int page, bool littleOnly, bool lastWhenBeyond, TiffBlock* b, unsigned* order,
             unsigned* n, int* fd) {
  *fd = file ? win::_open(file, win::oRdOnly | win::oBinary) : -1;
  if (*fd < 0) return 1;
  const TiffSource source = funcTIFFDescriptorSource(*fd);
  int code = 0;
  std::uint32_t first = 0;
  funcReadTIFFBlock(source, b, 0);
  // A result of 3 means no TIFF header, or a big-endian file where only little-endian is wanted; 4
  // means that the page was not found.
  if (!funcReadTIFFHeader(*b, order, &first) || (littleOnly && *order != kTiffII)) code = 3;
  else if (funcFindTIFFPage(source, *order, first, page, kEditorRules, TiffWalk{lastWhenBeyond, true}, b, n) !=
           kTiffReadDone)
    code = 4;
  // Closing here lets callers return at once on any code and close the descriptor only after a 0.
  if (code != 0) {
    win::_close(*fd);
    *fd = -1;
  }
  return code;
}

// The value of an entry as the table keeps it (little-endian), from the
// directory block of a file in `order`.
std::uint32_t InlineValue(const std::uint8_t* block, const TiffEntry& x, unsigned order) {
  std::uint8_t field[4];
  std::memcpy(field, block + x.at + 8, 4);
  if (order == kTiffMM) funcSwapTIFFValueField(field, x.type, x.count);
  std::uint32_t v = funcReadTIFFLong(field, 0, kTiffII);
  // A single SHORT fills only the first two bytes of the field, and the rest may hold anything: 01
  // 00 FF FF reads as 0xFFFF0001 and becomes 1. A single BYTE is cut down in the same way below.
  if (x.count == 1 && funcTIFFTypeBytes(x.type) == 2) v &= 0xFFFF;
  if (x.count == 1 && (x.type == kTiffByte)) v &= 0xFF;
  return v;
}

}  // namespace

// Type and count stay set when the tag was found but its value could not be delivered. They are 0
// after a lookup that found nothing and after funcListTIFFTags.
int funcGetTIFFTagType() { return gFoundType; }
std::uint32_t funcGetTIFFTagCount() { return gFoundCount; }

// Finds the tag, notes its type and count for the two calls above, then copies the value in
// little-endian order. 0; 1 the file does not open; 2 no memory; 3 not a TIFF; 4 no such page, or
// the value cannot be read; 5 no such tag; 6 a type outside 1 to 5. Without a buffer of at least
// 16 bytes it only looks the tag up.
int funcGetTIFFTag(const char* file, int page, int tag, void* buffer, unsigned length, bool lastWhenBeyond) {
  gFoundType = 0;
  gFoundCount = 0;
  std::unique_ptr<TiffBlock> b(new (std::nothrow) TiffBlock);
  int fd = -1;
  unsigned order = 0, n = 0;
  if (!file) return 1;
  if (!b) return 2;
  int code = OpenPage(file, page, false, lastWhenBeyond, b.get(), &order, &n, &fd);
  if (code != 0) return code;
  TiffEntry x{};
  bool found = false;
  for (unsigned i = 0; i < n && !found; ++i) {
    x = funcTIFFEntry(b->bytes(), i, order);
    found = static_cast<int>(x.tag) == tag;
  }
  if (!found) code = 5;
  if (found) {
    gFoundType = static_cast<int>(x.type);
    gFoundCount = x.count;
  }
  // With 16 bytes there is room for any value that stands in the entry, for the NUL behind 4
  // characters and for at least one RATIONAL.
  if (found && buffer && length >= 16) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::uint8_t* field = b->bytes() + x.at + 8;
    std::uint32_t items = std::min(x.count, length);
    switch (x.type) {
      case kTiffByte:
      case kTiffAscii:
        // As length is at least 16, this holds only when the count itself is 4 or less, and then
        // the bytes stand in the entry and not at an offset.
        if (items <= 4) {
          std::memcpy(out, field, items);
          out[items] = 0;
        } else {
          if (!funcReadTIFFBytes(fd, x.value, out, items)) code = 4;
          // A value that fills the buffer gets no NUL; funcQUORGetMicrTag sets one itself for that
          // reason.
          if (items < length) out[items] = 0;
        }
        break;
      case kTiffShort:
        if (items == 1) {
          const std::uint16_t v = static_cast<std::uint16_t>(x.value);
          std::memcpy(out, &v, 2);
        } else if (items == 2) {
          std::memcpy(out, field, 4);
        } else {
          // Length is in bytes, so a 16-byte buffer takes at most 8 SHORTs; what is beyond is left
          // out without an error.
          items = std::min(items, length / 2);
          if (!funcReadTIFFBytes(fd, x.value, out, 2 * static_cast<std::size_t>(items))) code = 4;
        }
        // A single SHORT came from x.value, already in the right order; two or more are raw file
        // bytes and still need turning.
        if (items > 1 && order == kTiffMM) funcSwapTIFFItems(out, 2 * static_cast<std::size_t>(items), x.type);
        break;
      case kTiffLong:
        if (x.count == 1) {
          std::memcpy(out, &x.value, 4);
        } else {
          items = std::min(x.count, length / 4);
          if (!funcReadTIFFBytes(fd, x.value, out, 4 * static_cast<std::size_t>(items))) code = 4;
          if (order == kTiffMM) funcSwapTIFFItems(out, 4 * static_cast<std::size_t>(items), x.type);
        }
        break;
      case kTiffRational:
        // A RATIONAL takes 8 bytes and never fits the entry, so even a single one is read from its
        // offset.
        items = std::min(x.count, length / 8);
        if (!funcReadTIFFBytes(fd, x.value, out, 8 * static_cast<std::size_t>(items))) code = 4;
        if (order == kTiffMM) funcSwapTIFFItems(out, 8 * static_cast<std::size_t>(items), x.type);
        break;
      default: code = 6; break;
    }
  }
  win::_close(fd);
  return code;
}

// Gives the tag numbers in directory order. *entryCount is the full number even when the buffer
// holds fewer, so a caller can ask with null tags first and then with enough room.
int funcListTIFFTags(const char* file, int page, int* entryCount, unsigned short* tags, int bufferBytes) {
  gFoundType = 0;
  gFoundCount = 0;
  std::unique_ptr<TiffBlock> b(new (std::nothrow) TiffBlock);
  if (!file) return 1;
  if (!b) return 2;
  int fd = -1;
  unsigned order = 0, n = 0;
  int code = OpenPage(file, page, false, true, b.get(), &order, &n, &fd);
  if (code != 0) return code;
  if (entryCount) *entryCount = static_cast<int>(n);
  // Behind the 2-byte count each entry takes 12 bytes and starts with its tag: entry 3 is at byte
  // 38. A buffer of 7 bytes takes 3 tags.
  for (unsigned i = 0; tags && i < n && bufferBytes >= 2; ++i, bufferBytes -= 2)
    tags[i] = static_cast<unsigned short>(funcReadTIFFShort(b->bytes(), static_cast<int>(2 + 12 * i), order));
  win::_close(fd);
  return 0;
}

// Builds the new table apart from gTable and swaps it in only when whole. Codes 2 to 4 leave the
// old table standing; 5 to 9 leave it empty.
int funcLoadTIFFTagsFd(int fd, int page, const TiffTagLoadRules& rules) {
  std::unique_ptr<TiffBlock> b(new (std::nothrow) TiffBlock);
  std::unique_ptr<TiffTagTable> t(new (std::nothrow) TiffTagTable);
  if (!b || !t) return 2;
  gPage = page;
  const TiffSource source = funcTIFFDescriptorSource(fd);
  unsigned order = 0, n = 0;
  std::uint32_t first = 0;
  funcReadTIFFBlock(source, b.get(), 0);
  if (!funcReadTIFFHeader(*b, &order, &first) || (!rules.eitherOrder && order != kTiffII)) return 3;
  if (funcFindTIFFPage(source, order, first, page, kEditorRules, TiffWalk{true, true}, b.get(), &n) != kTiffReadDone)
    return 4;
  const long length = win::_filelength(fd);

  int code = 0;
  if (n < kMinTableEntries || n > kMaxTableEntries) code = 5;
  for (unsigned i = 0; i < n && code == 0; ++i) {
    const TiffEntry x = funcTIFFEntry(b->bytes(), i, order);
    if (!KnownType(x.type)) {
      code = 6;
      break;
    }
    // WriteTable copies one run of image data and sets one offset, so pages of several strips or
    // of tiles can be refused here.
    if (rules.refuseStrips && ((x.tag == kTagStripOffsets && x.count != 1) || x.tag == kTagTileWidth)) {
      code = 9;
      break;
    }
    // Skipping before the count goes up leaves the slot free for the next entry.
    if (rules.dropLayout && (x.tag == kTagRowsPerStrip || x.tag == kTagT4Options ||
                             (x.tag >= kTagTileWidth && x.tag <= kTagTileByteCounts)))
      continue;
    Entry& e = t->entries[t->count];
    e.e.tag = static_cast<std::uint16_t>(x.tag);
    e.e.type = static_cast<std::uint16_t>(x.type);
    e.e.count = x.count;
    const std::uint64_t size = funcTIFFValueBytes(x.type, x.count);
    if (size <= 4) {
      e.e.value = InlineValue(b->bytes(), x, order);
    } else {
      e.e.value = x.offset;
      // The value must lie inside the file before any memory is taken for it.
      if (length < 0 || static_cast<std::uint64_t>(e.e.value) + size > static_cast<std::uint64_t>(length)) {
        code = 8;
        break;
      }
      e.data = Block(size, nullptr);
      if (!e.data) {
        code = 7;
        break;
      }
      if (!funcReadTIFFBytes(fd, e.e.value, e.data.get(), static_cast<std::size_t>(size))) {
        code = 8;
        break;
      }
      // The table is little-endian whatever the source was, which is why WriteValues turns values
      // only for an MM file.
      if (order == kTiffMM) funcSwapTIFFItems(e.data.get(), static_cast<std::size_t>(size), x.type);
      e.e.data = e.data.get();
    }
    // Counted only when complete; after a break the half-filled entry goes away with the local
    // table.
    ++t->count;
  }
  Clear(&gTable);
  if (code == 0) std::swap(gTable, *t);
  return code;
}

int funcLoadTIFFTags(const char* file, int page) {
  int fd = file ? win::_open(file, win::oRdOnly | win::oBinary) : -1;
  if (fd < 0) return 1;
  int code = funcLoadTIFFTagsFd(fd, page, TiffTagLoadRules{false, true, false});
  win::_close(fd);
  // Set only on success, so a failed load keeps the earlier source name.
  if (code == 0) gSource = file;
  return code;
}

// Copies the entries and their long values, so the caller keeps its own. As the table is cleared
// first, `entries` must not point into it. Types, order and duplicates are not checked, and a
// result of 7 leaves the table empty.
int funcReplaceTIFFTagTable(const TiffTagEntry* entries, int count) {
  Clear(&gTable);
  if (count < 0 || count > kTiffTagTableSize) return 7;
  for (int i = 0; i < count; ++i) {
    Entry& x = gTable.entries[i];
    x.e = entries[i];
    const std::uint64_t size = funcTIFFTagValueBytes(x.e);
    if (size > 4) {
      x.data = Block(size, entries[i].data);
      if (!x.data || !entries[i].data) {
        Clear(&gTable);
        return 7;
      }
    }
    // Points the copied entry at its own block in place of the caller's memory, or at null for a
    // short value.
    x.e.data = x.data.get();
    gTable.count = i + 1;
  }
  return 0;
}

// A null name leaves no source, and the next write then answers 2.
void funcSetTIFFTagSource(const char* name, int page) {
  gSource = name ? name : "";
  gPage = page;
}

int funcTIFFTagTableCount() { return gTable.count; }

// The pointer holds only until the table changes: an insert or delete shifts entries, and a load
// or replace refills them.
const TiffTagEntry* funcTIFFTagTableEntry(int index) {
  return index >= 0 && index < gTable.count ? &gTable.entries[index].e : nullptr;
}

void funcEmptyTIFFTagTable() { Clear(&gTable); }

std::uint64_t funcTIFFTagValueBytes(const TiffTagEntry& entry) { return funcTIFFValueBytes(entry.type, entry.count); }

// Checks the tags whose value has a fixed range on a bilevel page and passes all others unread.
// Each of those needs count 1, an integer type and a value from 1 to its limit: FillOrder 2
// passes, 0 and 3 do not.
bool funcTIFFBilevelValueValid(unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
  std::uint32_t low = 1, high = 0;
  switch (tag) {
    case kTagImageWidth:
    case kTagImageLength: high = INT32_MAX; break;
    case kTagRowsPerStrip: high = UINT32_MAX; break;
    case kTagBitsPerSample:
    case kTagSamplesPerPixel: high = 1; break;
    case kTagFillOrder:
    case kTagPlanarConfiguration: high = 2; break;
    case kTagOrientation: high = 8; break;
    default: return true;
  }
  const bool integer = type == kTiffByte || type == kTiffShort || type == kTiffLong;
  return integer && count == 1 && value >= low && value <= high;
}

// 0; 1 the table is empty; 2 it is full; 3 the tag is there already, where funcModifyTIFFTag is
// the call to use; 4 a bad type or tag number; 5 a value that CheckValue refuses. Any of these
// codes leaves the table unchanged.
int funcInsertTIFFTag(int tag, unsigned type, int count, int value, const void* data) {
  if (gTable.count == 0) return 1;
  if (gTable.count >= kTiffTagTableSize) return 2;
  if (Find(tag) >= 0) return 3;
  if (!KnownType(type) || tag < 0 || tag > 0xFFFF) return 4;
  if (int c = CheckValue(type, count, data)) return c;
  int at = 0;
  while (at < gTable.count && gTable.entries[at].e.tag < tag) ++at;
  // Runs from the end so that no entry is overwritten before it has moved: putting 262 into 256,
  // 259, 273 gives place 2, and 273 moves to 3 first.
  for (int i = gTable.count; i > at; --i) gTable.entries[i] = std::move(gTable.entries[i - 1]);
  gTable.entries[at] = Entry{};
  Set(&gTable.entries[at], tag, type, static_cast<std::uint32_t>(count), value, data);
  ++gTable.count;
  return 0;
}

int funcDeleteTIFFTag(int tag) {
  if (gTable.count == 0) return 1;
  const int at = Find(tag);
  if (at < 0) return 2;
  for (int i = at; i + 1 < gTable.count; ++i) gTable.entries[i] = std::move(gTable.entries[i + 1]);
  // The last slot still holds a copy of the entry moved down, its data pointer included, and must
  // be emptied.
  gTable.entries[--gTable.count] = Entry{};
  return 0;
}

// Replaces type, count and value where the entry stands, so the order stays. Here 2 means that the
// tag is missing, not that the table is full as in funcInsertTIFFTag.
int funcModifyTIFFTag(int tag, unsigned type, int count, int value, const void* data) {
  if (gTable.count == 0) return 1;
  if (!KnownType(type)) return 4;
  const int at = Find(tag);
  if (at < 0) return 2;
  if (int c = CheckValue(type, count, data)) return c;
  // `data` may even be the entry's present value: Set copies it before the old block is freed.
  Set(&gTable.entries[at], tag, type, static_cast<std::uint32_t>(count), value, data);
  return 0;
}

// Needs 6 + 12 * count bytes at `out`. offsets[i] is read only for values of more than 4 bytes. On
// false the directory is partly written and not to be used.
bool funcPutTIFFTagDirectory(std::uint8_t* out, unsigned order, const std::uint32_t* offsets) {
  const int n = gTable.count;
  funcPutTIFFShort(out, 0, static_cast<unsigned>(n), order);
  for (int i = 0; i < n; ++i) {
    const TiffTagEntry& e = gTable.entries[i].e;
    if (!KnownType(e.type)) return false;
    const int at = 2 + 12 * i;
    funcPutTIFFEntry(out, at, e.tag, e.type, e.count, e.value, order);
    if (funcTIFFTagValueBytes(e) > 4) funcPutTIFFLong(out, at + 8, offsets[i], order);
  }
  // A link of 0 ends the chain, so the directory is the last one of its file.
  funcPutTIFFLong(out, 2 + 12 * n, 0, order);
  return true;
}

namespace {

bool WriteAll(int fd, const void* p, std::size_t n) {
  return n == 0 || win::_write(fd, p, static_cast<unsigned>(n)) == static_cast<int>(n);
}

// The remembered page of the source open on src: 0 with its strip inside
// the file, else 3.
int ReadSourcePage(int src, BWView* view) {
  const long length = win::_filelength(src);
  // The sum is made in 64 bits, so a large offset and length cannot wrap round and seem to lie
  // inside the file.
  if (funcReadTIFFPageInfo(src, view, gPage) != 0 || length < 0 ||
      static_cast<std::uint64_t>(view->source) + view->stripBytes > static_cast<std::uint64_t>(length))
    return 3;
  return 0;
}

// Where the values of more than 4 bytes go: behind the directory, in
// table order, each on a word boundary; the image data follow them, at
// *imageAt. 0; 5 an entry without its value, or a file past 4 GB; 7 ("MM")
// a field type outside 1 to 5.
int LayOutValues(unsigned order, std::uint32_t* offsets, std::uint32_t* imageAt) {
  const int n = gTable.count;
  // The header takes 8 bytes, the entry count 2, the entries 12 each and the link 4. With 18
  // entries the first value goes to byte 230.
  std::uint64_t at = 14 + 12 * static_cast<std::uint64_t>(n);
  for (int i = 0; i < n; ++i) {
    const TiffTagEntry& e = gTable.entries[i].e;
    if (order == kTiffMM && !KnownType(e.type)) {
      funcTrace("Error: TIFF FORMAT ERROR");
      return 7;
    }
    const std::uint64_t size = funcTIFFTagValueBytes(e);
    if (size <= 4) continue;
    if (!e.data) return 5;
    // A value of 71 bytes at 230 ends at 301, so the next one starts at 302. The image data get no
    // such padding and would start at 301.
    at += at & 1;
    offsets[i] = static_cast<std::uint32_t>(at);
    at += size;
    if (at > UINT32_MAX) return 5;
  }
  *imageAt = static_cast<std::uint32_t>(at);
  return 0;
}

// The header and the directory, its StripOffsets entry pointing at the
// image data: 0; 6 a short write; 7 a field type outside 1 to 5.
int WriteDirectory(int fd, unsigned order, const std::uint32_t* offsets, std::uint32_t imageAt) {
  const int n = gTable.count;
  std::uint8_t head[8 + 2 + 12 * kTiffTagTableSize + 4] = {};
  head[0] = head[1] = order == kTiffMM ? 'M' : 'I';
  funcPutTIFFShort(head, 2, 42, order);
  funcPutTIFFLong(head, 4, 8, order);
  if (!funcPutTIFFTagDirectory(head + 8, order, offsets)) return 7;
  // The table's own StripOffsets still tells the place in the source file, so it is overwritten in
  // the output while the table keeps it.
  for (int i = 0; i < n; ++i)
    if (gTable.entries[i].e.tag == kTagStripOffsets)
      funcPutTIFFEntry(head, 8 + 2 + 12 * i, kTagStripOffsets, kTiffLong, 1, imageAt, order);
  return WriteAll(fd, head, 14 + 12 * static_cast<std::size_t>(n)) ? 0 : 6;
}

// The values of more than 4 bytes in table order, each at its offset (a
// zero byte before one on a word boundary), in the file's byte order: 0;
// 5 no memory to turn one; 6 a short write.
int WriteValues(int fd, unsigned order, const std::uint32_t* offsets) {
  // Follows the same steps as LayOutValues; a change to the layout there must be made here too, or
  // the offsets in the directory point beside the values.
  std::uint64_t pos = 14 + 12 * static_cast<std::uint64_t>(gTable.count);
  for (int i = 0; i < gTable.count; ++i) {
    const TiffTagEntry& e = gTable.entries[i].e;
    const std::uint64_t size = funcTIFFTagValueBytes(e);
    if (size <= 4) continue;
    if (pos < offsets[i] && !WriteAll(fd, "", 1)) return 6;
    pos = offsets[i] + size;
    std::unique_ptr<std::uint8_t[]> swapped;
    const std::uint8_t* bytes = e.data;
    // Turned in a copy, so the table stays little-endian and can be written again after a failure.
    if (order == kTiffMM && funcTIFFTypeBytes(e.type) > 1) {
      swapped = Block(size, e.data);
      if (!swapped) return 5;
      funcSwapTIFFItems(swapped.get(), static_cast<std::size_t>(size), e.type);
      bytes = swapped.get();
    }
    if (!WriteAll(fd, bytes, static_cast<std::size_t>(size))) return 6;
  }
  return 0;
}

// The image data: the source from the page's strip to its end. 0; 3 the
// source cannot be read; 5 no memory; 6 a short write.
int CopyImageData(int src, long from, int fd) {
  const int copied = plat::CopyToEnd(src, from, fd);
  // Brings the codes of CopyToEnd to those of the writer: its 1 becomes 3, its 2 becomes 6, and
  // any other failure becomes 5.
  return copied == 0 ? 0 : copied == 1 ? 3 : copied == 2 ? 6 : 5;
}

// The table with the remembered page's image data as a new file, put in
// place only when it is whole; the table is emptied when it is.
int WriteTable(const char* output, unsigned order) {
  // 0; 1 an empty table; 2 the source does not open; 3 its page cannot be used or read; 4 the
  // output cannot be created; 5 no memory or a value that cannot be placed; 6 a failed write or
  // commit; 7 an unknown field type.
  if (gTable.count == 0) return 1;
  const int src = gSource.empty() ? -1 : win::_open(gSource.c_str(), win::oRdOnly | win::oBinary);
  if (src < 0) return 2;
  BWView view{};
  std::uint32_t offsets[kTiffTagTableSize] = {};
  std::uint32_t imageAt = 0;
  // The page and the layout are checked before the output is opened, so a refusal here creates
  // nothing.
  int code = ReadSourcePage(src, &view);
  if (code == 0) code = LayOutValues(order, offsets, &imageAt);
  if (code == 0) {
    plat::StagedFile out(output, plat::StagedFile::kOutput);
    code = out.fd() < 0 ? 4 : WriteDirectory(out.fd(), order, offsets, imageAt);
    if (code == 0) code = WriteValues(out.fd(), order, offsets);
    if (code == 0) code = CopyImageData(src, static_cast<long>(view.source), out.fd());
    if (code == 0 && !out.Commit()) code = 6;
  }
  win::_close(src);
  // After a failure the table stays and the write can be repeated. After a success, edits and
  // writes answer 1 until a table is loaded or replaced.
  if (code == 0) Clear(&gTable);
  return code;
}

}  // namespace

// Only the tags follow the chosen byte order; the coded strip is copied byte for byte in both
// calls.
int funcWriteTIFFTagsII(const char* output) { return WriteTable(output, kTiffII); }
int funcWriteTIFFTagsMM(const char* output) { return WriteTable(output, kTiffMM); }
