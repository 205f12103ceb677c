// The Group 4 TIFF writers, the 512-byte header and the image CRC.
#include "imaging/tiff/tiff_g4.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <emmintrin.h>
#include <wmmintrin.h>

#include "codecs/bilevel/bw_file.h"
#include "codecs/byte_order.h"
#include "codecs/tiff/tiff_directory.h"
#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/cpu_features.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

constexpr char kSoftware[] = "Corvessantium ZRNAPI [1234]";
constexpr int kSoftwareBytes = 78;

// One directory entry of a little-endian header: tag, type, count, value
// (a SHORT in the first two bytes of the value field).
void Entry(std::uint8_t* p, unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
  funcPutTIFFEntry(p, 0, tag, type, count, value, kTiffII);
}

void LogWriteError(const char* where) {
  funcTrace("Disk Write Error in %s", where);
}

bool ValidBWImage(const RawImage* image) {
  return image && image->bitsPerPixel == 1 && image->width > 0 && image->height >= 0;
}

}  // namespace

void funcBuildG4TiffHeader(std::uint8_t* h, std::uint32_t width, std::uint32_t rows, std::uint32_t bytes,
                           int resolution, int crc, bool micrTag) {
  std::memset(h, 0, kG4HeaderBytes);
  h[0] = h[1] = 'I';
  funcPutLE16(h + 2, kTiffVersion);
  funcPutLE32(h + 4, 8);
  funcPutLE16(h + 8, micrTag ? 19 : 18);
  std::uint8_t* e = h + 10;
  Entry(e + 0, kTagNewSubfileType, kTiffLong, 1, 0);
  Entry(e + 12, kTagImageWidth, kTiffLong, 1, width);
  Entry(e + 24, kTagImageLength, kTiffLong, 1, rows);
  Entry(e + 36, kTagBitsPerSample, kTiffShort, 1, 1);
  Entry(e + 48, kTagCompression, kTiffShort, 1, kTiffCompressionG4);
  Entry(e + 60, kTagPhotometric, kTiffShort, 1, kPhotometricWhiteIsZero);
  Entry(e + 72, kTagThresholding, kTiffShort, 1, 1);
  Entry(e + 84, kTagFillOrder, kTiffShort, 1, 1);
  Entry(e + 96, kTagStripOffsets, kTiffLong, 1, kG4HeaderBytes);
  Entry(e + 108, kTagSamplesPerPixel, kTiffShort, 1, 1);
  Entry(e + 120, kTagRowsPerStrip, kTiffLong, 1, rows);
  Entry(e + 132, kTagStripByteCounts, kTiffLong, 1, bytes);
  Entry(e + 144, kTagXResolution, kTiffRational, 1, 504);
  Entry(e + 156, kTagYResolution, kTiffRational, 1, 496);
  Entry(e + 168, kTagT4Options, kTiffLong, 1, 0);
  Entry(e + 180, kTagResolutionUnit, kTiffShort, 1, 2);
  Entry(e + 192, kTagSoftware, kTiffAscii, kSoftwareBytes, 418);
  Entry(e + 204, kTagDateTime, kTiffAscii, 20, 398);
  // With the private tag dropped these 12 bytes stay zero and read as the
  // next-directory offset of an 18-entry directory.
  if (micrTag) Entry(e + 216, kMicrTag, kTiffAscii, 0, kG4MicrTagValue);
  // 238: next directory 0; 242-327 zero; 328-397 the tag's value area.

  std::tm t = plat::LocalTimeNow();
  char date[64];
  std::snprintf(date, sizeof date, "%4d:%02d:%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::memcpy(h + 398, date, 19);   // and its NUL at 417

  std::uint8_t* s = h + 418;
  std::memset(s, ' ', kSoftwareBytes - 2);
  std::memcpy(s, kSoftware, sizeof kSoftware - 1);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04x", static_cast<unsigned>(crc) & 0xFFFFu);
  std::memcpy(s + 22, digits, 4);
  s[76] = s[77] = 0;

  auto res = static_cast<std::uint32_t>(static_cast<std::uint16_t>(resolution));
  funcPutLE32(h + 496, res);
  funcPutLE32(h + 500, 1);
  funcPutLE32(h + 504, res);
  funcPutLE32(h + 508, 1);
}

namespace {

// The CRC-16 of the header (reflected, polynomial 0x8408) eight bytes a
// step: table k advances a byte's remainder over k further zero bytes.
struct Crc16Tables {
  std::uint16_t t[8][256];
  Crc16Tables() : t{} {
    for (int b = 0; b < 256; ++b) {
      std::uint16_t crc = static_cast<std::uint16_t>(b);
      for (int k = 0; k < 8; ++k) crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1);
      t[0][b] = crc;
    }
    for (int k = 1; k < 8; ++k)
      for (int b = 0; b < 256; ++b)
        t[k][b] = static_cast<std::uint16_t>((t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF]);
  }
};
const Crc16Tables& Crc16() {
  static const Crc16Tables tables;
  return tables;
}

std::uint16_t Crc16Tabled(std::uint16_t crc, const std::uint8_t* p, std::size_t n) {
  const auto& t = Crc16().t;
  for (; n >= 8; n -= 8, p += 8) {
    const unsigned a = (p[0] | p[1] << 8) ^ crc;
    crc = static_cast<std::uint16_t>(t[7][a & 0xFF] ^ t[6][a >> 8] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^
                                     t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
  }
  for (; n > 0; --n, ++p) crc = static_cast<std::uint16_t>((crc >> 8) ^ t[0][(crc ^ *p) & 0xFF]);
  return crc;
}

// The same by carry-less multiplication, sixty-four bytes a step. The
// bytes, first bit highest, are a polynomial M(x) whose CRC is
// M(x) x^16 mod P(x), P = x^16 + x^12 + x^5 + 1. Four 16-byte lanes are
// folded forward over 512 bits, then into one another, then the last
// lane and the tail go through the table: each fold replaces a lane A
// (A1 its first eight bytes, A0 the others) by A1 (x^(d+63) mod P) +
// A0 (x^(d-1) mod P) for the distance d, the one bit less being what the
// bit-reversed product carries.
struct FoldConstants {
  std::uint64_t k512hi, k512lo, k128hi, k128lo;
};

// x^n mod P, as 64 bits read from the top (x^0 at bit 63, as the lanes
// hold their coefficients).
std::uint64_t ReflectedPowerModP(int n) {
  std::uint32_t r = 1;   // x^0, bit d for x^d
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r & 0x10000) r ^= 0x11021;
  }
  std::uint64_t out = 0;
  for (int d = 0; d < 16; ++d)
    if (r & (1u << d)) out |= std::uint64_t{1} << (63 - d);
  return out;
}

const FoldConstants& Folds() {
  static const FoldConstants k{ReflectedPowerModP(512 + 63), ReflectedPowerModP(512 - 1), ReflectedPowerModP(128 + 63),
                               ReflectedPowerModP(128 - 1)};
  return k;
}

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i a, __m128i k) {
  // k: the constant for the first eight bytes low, for the others high.
  return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11));
}

__attribute__((target("pclmul,sse2"))) std::uint16_t Crc16Folded(std::uint16_t crc, const std::uint8_t* p,
                                                                  std::size_t n) {
  const FoldConstants& c = Folds();
  auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  const __m128i k512 = _mm_set_epi64x(static_cast<long long>(c.k512lo), static_cast<long long>(c.k512hi));
  const __m128i k128 = _mm_set_epi64x(static_cast<long long>(c.k128lo), static_cast<long long>(c.k128hi));
  // The running value enters the first two bytes.
  __m128i v0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(crc)), v1 = load(p + 16), v2 = load(p + 32),
          v3 = load(p + 48);
  p += 64;
  n -= 64;
  for (; n >= 64; n -= 64, p += 64) {
    v0 = _mm_xor_si128(Fold(v0, k512), load(p));
    v1 = _mm_xor_si128(Fold(v1, k512), load(p + 16));
    v2 = _mm_xor_si128(Fold(v2, k512), load(p + 32));
    v3 = _mm_xor_si128(Fold(v3, k512), load(p + 48));
  }
  __m128i v = _mm_xor_si128(Fold(v0, k128), v1);
  v = _mm_xor_si128(Fold(v, k128), v2);
  v = _mm_xor_si128(Fold(v, k128), v3);
  for (; n >= 16; n -= 16, p += 16) v = _mm_xor_si128(Fold(v, k128), load(p));
  alignas(16) std::uint8_t lane[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(lane), v);
  return Crc16Tabled(Crc16Tabled(0, lane, sizeof lane), p, n);
}

}  // namespace

int funcCRC16(const void* bytes, int length, int start) {
  const std::uint16_t crc = static_cast<std::uint16_t>(start);
  if (!bytes || length <= 0) return crc;
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  const std::size_t n = static_cast<std::size_t>(length);
  return n >= 64 && funcCpuHas(kCpuCarrylessMultiply) ? Crc16Folded(crc, p, n) : Crc16Tabled(crc, p, n);
}

int funcCRC16Tabled(const void* bytes, int length, int start) {
  const std::uint16_t crc = static_cast<std::uint16_t>(start);
  if (!bytes || length <= 0) return crc;
  return Crc16Tabled(crc, static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(length));
}

int funcImageCRC16(const RawImage* image) {
  if (!image || image->bitsPerPixel != 1) return -1;
  if (image->width <= 0 || image->height <= 0) return 0;
  std::size_t bytes = RawRowBytes(image->width, 1) * static_cast<std::size_t>(image->height);
  // At most 4096 x 32767 bytes: within int.
  return funcCRC16(RawRows(image), static_cast<int>(bytes), 0);
}

int funcWriteTIFFHeader(const BWEncoder* enc, int crc) {
  if (!enc) return kStatusDiskWrite;
  std::uint8_t header[kG4HeaderBytes];
  funcBuildG4TiffHeader(header, static_cast<std::uint32_t>(enc->width), static_cast<std::uint32_t>(enc->linesCoded),
                        static_cast<std::uint32_t>(enc->totalBytes), enc->xResolution, crc, enc->micrTag != 0);
  if (std::strcmp(enc->name, kBWMemoryDirect) == 0) {
    if (enc->offset == 0) {
      LogWriteError("funcWriteTIFFHeader");
      return kStatusDiskWrite;
    }
    std::memcpy(reinterpret_cast<void*>(enc->offset), header, kG4HeaderBytes);
    return 1;
  }
  if (BWSeekFile(enc->fd, 0) != 0 || BWWriteFile(enc->fd, header, kG4HeaderBytes) != kG4HeaderBytes) {
    LogWriteError("funcWriteTIFFHeader");
    return kStatusDiskWrite;
  }
  return 1;
}

namespace {

bool ValidRows(const G4Rows& image) { return image.rows && image.width > 0 && image.height >= 0; }

// Codes every row, in place, with a started encoder and ends it: what
// BWCompEnd answers.
int CodeRows(BWEncoder* enc, const G4Rows& image) {
  const std::size_t rowBytes = RawRowBytes(image.width, 1);
  const std::uint8_t* src = image.rows;
  for (int y = 0; y < image.height; ++y, src += rowBytes) BWCompLine(enc, src);
  return BWCompEnd(enc);
}

// Starts a fresh encoder for the image's rows coding into the memory of a
// file whose header room (kG4HeaderBytes) opens `base`, `size` bytes in all,
// its header to carry the private tag by micrTag. BWCompStart's answer (0
// started).
int StartIntoMemory(BWEncoder* enc, const G4Rows& image, std::uint8_t* base, std::size_t size, bool micrTag) {
  *enc = BWEncoder{};
  std::strcpy(enc->name, kBWMemoryDirect);
  enc->compression = 1;
  enc->width = image.width;
  enc->xResolution = enc->yResolution = image.resolution;
  enc->micrTag = micrTag ? 1 : 0;
  enc->kFactor = 4;
  enc->offset = reinterpret_cast<std::uintptr_t>(base) + kG4HeaderBytes;
  enc->memoryLimit = size - kG4HeaderBytes;
  enc->fd = -1;
  return BWCompStart(enc);
}

// Room for a coded strip: first the image's own rows (at least 64 KB),
// which a page of writing never needs; for one that does not fit, what the
// encoder's worst row takes on every row (16 bits a pixel bound every
// code).
constexpr std::size_t kLeastStripRoom = 64 * 1024;
std::size_t FirstStrip(const G4Rows& image) {
  return std::max(kLeastStripRoom, RawRowBytes(image.width, 1) * static_cast<std::size_t>(image.height));
}
std::size_t WorstStrip(const G4Rows& image) {
  return static_cast<std::size_t>(image.height) * (2 * static_cast<std::size_t>(image.width) + 136) + 64;
}

// The file as written, header and strip: a block kept between calls, given
// back after an image that needed more than a few cheques' worth.
struct FileBlock {
  std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  bool Reserve(std::size_t n) {
    if (size >= n) return true;
    void* p = std::realloc(bytes, n);
    if (!p) return false;
    bytes = static_cast<std::uint8_t*>(p);
    size = n;
    return true;
  }
  void Trim() {
    if (size <= kKeptFileBytes) return;
    std::free(bytes);
    bytes = nullptr;
    size = 0;
  }
  static constexpr std::size_t kKeptFileBytes = 2 << 20;
};
FileBlock& FileImage() {
  static FileBlock block;
  return block;
}

// The whole file on the descriptor, from its start: the strip is coded
// into memory behind the header's room, the header put in front, and both
// go out in one write. 1; -105 the encoder did not start (or the
// descriptor cannot be positioned); -233 the write came back short.
int CodeOnDescriptor(int fd, const G4Rows& image, int crc, std::size_t* codedBytes, bool micrTag) {
  FileBlock& file = FileImage();
  BWEncoder enc{};
  bool coded = false;
  for (const std::size_t room : {FirstStrip(image), WorstStrip(image)}) {
    if (!file.Reserve(kG4HeaderBytes + room)) return kStatusFileOpen;
    if (StartIntoMemory(&enc, image, file.bytes, file.size, micrTag) != 0) return kStatusFileOpen;
    // In memory the only failure is a strip beyond the room.
    if ((coded = CodeRows(&enc, image) == 0)) break;
  }
  if (!coded) return kStatusFileOpen;
  enc.offset = reinterpret_cast<std::uintptr_t>(file.bytes);
  funcWriteTIFFHeader(&enc, crc);
  const std::size_t bytes = kG4HeaderBytes + enc.totalBytes;
  int result = 1;
  if (win::_lseek(fd, 0, SEEK_SET) != 0) {
    result = kStatusFileOpen;
  } else if (bytes > 0x7FFFFFFFu || win::_write(fd, file.bytes, static_cast<unsigned>(bytes)) != static_cast<int>(bytes)) {
    result = kStatusDiskWrite;
  }
  file.Trim();
  if (result == 1 && codedBytes) *codedBytes = enc.totalBytes;
  return result;
}

}  // namespace

int funcCompressImageTIFF(int fd, int /*reserved*/, const RawImage* image, bool micrTag) {
  if (!ValidBWImage(image)) return kStatusInvalid;
  // The encoder codes the rows where they lie: it does not change them.
  const int result = CodeOnDescriptor(fd, G4Rows{RawRows(image), image->width, image->height, image->dpi},
                                      funcImageCRC16(image), nullptr, micrTag);
  if (result == kStatusDiskWrite) LogWriteError("funcCompressImageTIFF");
  return result;
}

int funcCompressRowsTIFF(const char* name, const G4Rows& image, int crc, std::size_t* codedBytes, bool micrTag) {
  if (!name || !ValidRows(image)) return kStatusInvalid;
  if (!name[0]) return kStatusFileOpen;
  std::size_t coded = 0;
  const int result = plat::WriteOutputFile(name, win::sIRead | win::sIWrite | win::sIOwnerOnly, false,
                                           kStatusFileOpen, kStatusFileOpen, [&](int fd) {
    return CodeOnDescriptor(fd, image, crc, &coded, micrTag);
  });
  if (result == kStatusDiskWrite) LogWriteError("funcCompressRowsTIFF");
  if (result == 1 && codedBytes) *codedBytes = coded;
  return result;
}

int funcCompressRowsMemTIFF(const char* path, const G4Rows& image, int crc, std::size_t* codedBytes,
                            bool micrTag) {
  std::uint8_t* base = nullptr;
  std::size_t avail = 0;
  if (plat::ResolveMemoryName(path, &base, &avail) != 0 || avail < static_cast<std::size_t>(kG4HeaderBytes))
    return kStatusInvalid;
  if (!ValidRows(image)) return kStatusInvalid;

  BWEncoder enc{};
  if (StartIntoMemory(&enc, image, base, avail, micrTag) != 0) return kStatusFileOpen;
  if (CodeRows(&enc, image) != 0) {
    LogWriteError("funcCompressImageMemTIFF");
    return kStatusDiskWrite;
  }
  enc.offset = reinterpret_cast<std::uintptr_t>(base);
  const int result = funcWriteTIFFHeader(&enc, crc);
  if (result == 1 && codedBytes) *codedBytes = enc.totalBytes;
  return result;
}

int funcCompressImageMemTIFF(const char* path, const RawImage* image, bool micrTag) {
  if (!ValidBWImage(image)) return kStatusInvalid;
  return funcCompressRowsMemTIFF(path, G4Rows{RawRows(image), image->width, image->height, image->dpi}, 0, nullptr,
                                 micrTag);
}

int funcBuildTIFFHeader256(std::uint8_t* b, int width, int length, int byteCount, int xResolution,
                           int yResolution) {
  if (!b) return 0;
  std::memset(b, 0, 256);
  b[0] = b[1] = 'I';
  funcPutLE16(b + 2, kTiffVersion);
  funcPutLE32(b + 4, 8);
  funcPutLE16(b + 8, 11);
  std::uint8_t* e = b + 10;
  Entry(e + 0, kTagSubfileType, kTiffShort, 1, 1);
  Entry(e + 12, kTagImageWidth, kTiffLong, 1, static_cast<std::uint32_t>(width));
  Entry(e + 24, kTagImageLength, kTiffLong, 1, static_cast<std::uint32_t>(length));
  Entry(e + 36, kTagCompression, kTiffShort, 1, kTiffCompressionG4);
  Entry(e + 48, kTagPhotometric, kTiffShort, 1, kPhotometricWhiteIsZero);
  Entry(e + 60, kTagFillOrder, kTiffShort, 1, 1);
  Entry(e + 72, kTagStripOffsets, kTiffLong, 1, 256);
  Entry(e + 84, kTagStripByteCounts, kTiffLong, 1, static_cast<std::uint32_t>(byteCount));
  Entry(e + 96, kTagXResolution, kTiffRational, 1, 146);
  Entry(e + 108, kTagYResolution, kTiffRational, 1, 154);
  Entry(e + 120, kTagPlanarConfiguration, kTiffShort, 1, 1);
  funcPutLE32(b + 146, static_cast<std::uint32_t>(xResolution));
  funcPutLE32(b + 150, 1);
  funcPutLE32(b + 154, static_cast<std::uint32_t>(yResolution));
  funcPutLE32(b + 158, 1);
  return 0;
}
