// TIFF directories: blocks, entries, byte orders and the chain walk.
#include "codecs/tiff/tiff_directory.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "codecs/byte_order.h"
#include "platform/files.h"

unsigned funcReadTIFFShort(const std::uint8_t* buffer, int position, unsigned byteOrder) {
  const std::uint8_t* p = buffer + position;
  if (byteOrder == kTiffII) return funcGetLE16(p);
  if (byteOrder == kTiffMM) return (p[0] << 8) | p[1];
  return 0;
}

std::uint32_t funcReadTIFFLong(const std::uint8_t* buffer, int position, unsigned byteOrder) {
  const std::uint8_t* p = buffer + position;
  if (byteOrder == kTiffII) return funcGetLE32(p);
  if (byteOrder == kTiffMM)
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
  return 0;
}

std::uint32_t funcReadTIFFValue(const std::uint8_t* buffer, int position, unsigned byteOrder, unsigned fieldType) {
  switch (fieldType) {
    case 1: return buffer[position];
    case 3: return funcReadTIFFShort(buffer, position, byteOrder);
    case 2:
    case 4:
    case 5: return funcReadTIFFLong(buffer, position, byteOrder);
    default: return 0;
  }
}

bool funcIsTIFFSubDirectoryTag(unsigned tag) {
  return tag == 330 || tag == 34665 || tag == 34853 || tag == 40965;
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
  if (byteOrder == kTiffMM) {
    funcPutTIFFShort(buffer, position, value >> 16, byteOrder);
    funcPutTIFFShort(buffer, position + 2, value & 0xFFFF, byteOrder);
  } else {
    funcPutLE32(buffer + position, value);
  }
}

namespace {

void Reverse(std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0, j = n - 1; i < j; ++i, --j) std::swap(p[i], p[j]);
}

}  // namespace

void funcSwapTIFFItems(std::uint8_t* values, std::size_t bytes, unsigned type) {
  unsigned item = funcTIFFTypeBytes(type);
  // Rationals are two 32-bit numbers; a double is one 8-byte number.
  if (type == kTiffRational || type == kTiffSRational) item = 4;
  if (item < 2) return;
  for (std::size_t at = 0; at + item <= bytes; at += item) Reverse(values + at, item);
}

void funcSwapTIFFValueField(std::uint8_t* field, unsigned type, std::uint32_t count) {
  const unsigned item = funcTIFFTypeBytes(type);
  if (item == 1 && count <= 4) return;
  if (item == 2 && (count == 1 || count == 2)) {
    std::swap(field[0], field[1]);
    std::swap(field[2], field[3]);
    return;
  }
  Reverse(field, 4);
}

int funcReadTIFFBlock(int fd, TiffBlock* b, std::uint32_t offset) {
  std::memset(b->bytes, 0, sizeof b->bytes);
  b->filled = 0;
  b->fileOffset = offset;
  if (win::_lseek(fd, static_cast<long>(offset), SEEK_SET) != static_cast<long>(offset)) return -1;
  int got = win::_read(fd, b->bytes, kTiffBlockBytes);
  b->filled = got < 0 ? 0 : got;
  return b->filled;
}

bool funcReadTIFFBytes(int fd, std::uint32_t offset, void* out, std::size_t bytes) {
  if (bytes == 0) return true;
  if (bytes > 0x7FFFFFFF) return false;
  if (win::_lseek(fd, static_cast<long>(offset), SEEK_SET) != static_cast<long>(offset)) return false;
  return win::_read(fd, out, static_cast<unsigned>(bytes)) == static_cast<int>(bytes);
}

bool funcReadTIFFHeader(const TiffBlock& b, unsigned* byteOrder, std::uint32_t* firstDirectory) {
  if (b.filled < 8) return false;
  unsigned order = funcReadTIFFShort(b.bytes, 0, kTiffII);
  if (order != kTiffII && order != kTiffMM) return false;
  if (funcReadTIFFShort(b.bytes, 2, order) < 42) return false;
  *byteOrder = order;
  *firstDirectory = funcReadTIFFLong(b.bytes, 4, order);
  return true;
}

TiffEntry funcTIFFEntry(const std::uint8_t* block, unsigned index, unsigned order) {
  TiffEntry e;
  e.at = static_cast<int>(2 + 12 * index);
  e.tag = funcReadTIFFShort(block, e.at, order);
  e.type = funcReadTIFFShort(block, e.at + 2, order);
  e.count = funcReadTIFFLong(block, e.at + 4, order);
  e.value = e.count == 1 ? funcReadTIFFValue(block, e.at + 8, order, e.type) : funcReadTIFFLong(block, e.at + 8, order);
  return e;
}

bool funcReadTIFFDirectory(int fd, unsigned order, std::uint32_t offset, const TiffDirectoryRules& rules,
                           TiffBlock* b, unsigned* n) {
  if (funcReadTIFFBlock(fd, b, offset) < rules.minBytes) return false;
  *n = funcReadTIFFShort(b->bytes, 0, order);
  if (*n < rules.minEntries || *n > rules.maxEntries) return false;
  return 2 + 12 * static_cast<long>(*n) <= b->filled;
}

bool funcTIFFNextDirectory(const TiffBlock& b, unsigned n, unsigned order, std::uint32_t* next) {
  const long at = 2 + 12 * static_cast<long>(n);
  if (at + 4 > b.filled) return false;
  *next = funcReadTIFFLong(b.bytes, static_cast<int>(at), order);
  return true;
}

bool funcFindTIFFPage(int fd, unsigned order, std::uint32_t offset, int page, const TiffDirectoryRules& rules,
                      bool lastWhenBeyond, TiffBlock* b, unsigned* n) {
  if (page < 1) return false;
  TiffChain chain;
  bool have = false;
  while (page > 0) {
    if (offset == 0) return have && lastWhenBeyond;
    if (!chain.Visit(offset)) return false;
    if (!funcReadTIFFDirectory(fd, order, offset, rules, b, n)) return false;
    have = true;
    if (--page > 0 && !funcTIFFNextDirectory(*b, *n, order, &offset)) return false;
  }
  return true;
}
