// Captured-bitmap output.
#include "imaging/dib_output.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <cstring>
#include <utility>

#include "codecs/multiformat/codec.h"
#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/dibutil.h"
#include "imaging/gray_writers.h"
#include "imaging/malloc_block.h"
#include "imaging/row_threshold.h"
#include "imaging/tiff/tiff_g4.h"
#include "imaging/tiff/tiff_page.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

const CodeLineImageCheck* g_check = nullptr;

// The checks through the installed hook; without one the code line stays
// as the scanner delivered it.
void CheckBW(const RawImage* image, char* codeLine, const DibOutputSettings& settings) {
  if (g_check != nullptr && g_check->blackAndWhite != nullptr) g_check->blackAndWhite(image, codeLine, settings.check);
}
void CheckGray(const RawImage* image, char* codeLine, const DibOutputSettings& settings) {
  if (g_check != nullptr && g_check->gray != nullptr) g_check->gray(image, codeLine, settings.check);
}
void CheckDIBBits(const std::uint8_t* rows, int width, int height, int stride, int bits, int dpi, char* codeLine,
                  const DibOutputSettings& settings) {
  if (g_check != nullptr && g_check->dibBits != nullptr)
    g_check->dibBits(rows, width, height, stride, bits, dpi, codeLine, settings.check);
}

constexpr std::uint8_t kEndMask[8] = {0xFF, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

void Detail(const char* text) {
  funcTraceDetail("%s", text);
}

// The length of the file written on fd, as the caller's size: -105 when
// it cannot be had.
int WrittenLength(int fd) {
  const long n = win::_filelength(fd);
  return n < 0 ? kStatusFileOpen : static_cast<int>(std::min<long>(n, 0x7FFFFFFF));
}

bool CheckWanted(const DibOutputSettings& settings, const char* codeLine, int dpi) {
  return codeLine && dpi == 200 && settings.ocrMicrVerify != 0 && settings.micrFont == 1;
}

struct Dib {
  std::uint8_t* base;
  std::uint8_t* rows;
  int width, height, bits;
  std::size_t stride;
};

// 0, -105 without pixel rows, -104 for a size a raw image cannot hold.
int Describe(void* bitmap, Dib& d) {
  if (!bitmap) return kStatusFileOpen;
  d.base = static_cast<std::uint8_t*>(bitmap);
  d.rows = DIBBitsPtr(d.base);
  d.width = DIBPixelWidth(d.base);
  d.height = DIBPixelHeight(d.base);
  d.bits = DIBBitCount(d.base);
  d.stride = DIBStride(d.width, d.bits);
  if (d.width <= 0 || d.height <= 0) return kStatusFileOpen;
  return d.width <= 32767 && d.height <= 32767 ? 0 : kStatusUnsupportedImage;
}

void Header(RawImage* out, int width, int height, int bits, int dpi) {
  out->width = static_cast<std::int16_t>(width);
  out->height = static_cast<std::int16_t>(height);
  out->bitsPerPixel = static_cast<std::int16_t>(bits);
  out->dpi = static_cast<std::int16_t>(dpi);
}

// A 1-bit bitmap to 1 = black: each of its two colours is black when its
// gray is at most the threshold.
int OneBitToRaw(const Dib& d, RawImage* out, int dpi, int threshold) {
  const std::uint8_t* table = d.base + 40;
  bool black[2];
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t* q = table + 4 * i;
    black[i] = (q[2] * 299 + q[1] * 587 + q[0] * 114) / 1000 <= threshold;
  }
  Header(out, d.width, d.height, 1, dpi);
  const std::size_t rb = RawRowBytes(d.width, 1);
  std::uint8_t* o = RawRows(out);
  for (int y = 0; y < d.height; ++y, o += rb) {
    const std::uint8_t* r = d.rows + static_cast<std::size_t>(d.height - 1 - y) * d.stride;
    for (std::size_t i = 0; i < rb; ++i) {
      std::uint8_t b = r[i];
      o[i] = black[0] && black[1] ? 0xFF : black[1] && !black[0] ? b : black[0] && !black[1] ? ~b : 0;
    }
    o[rb - 1] &= kEndMask[d.width % 8];
  }
  return static_cast<int>(kRawImageHeader + rb * static_cast<std::size_t>(d.height));
}

// Rows top first at the bitmap's own depth.
void CopyRows(const Dib& d, RawImage* out, std::size_t rowBytes) {
  std::uint8_t* o = RawRows(out);
  for (int y = 0; y < d.height; ++y, o += rowBytes)
    std::memcpy(o, d.rows + static_cast<std::size_t>(d.height - 1 - y) * d.stride, rowBytes);
}

// The optical check on a top-first copy of a 1-, 4- or 8-bit bitmap.
int CheckOnCopy(const Dib& d, int dpi, char* codeLine, const DibOutputSettings& settings) {
  const std::size_t rb = RawRowBytes(d.width, d.bits);
  MallocBlock<RawImage> copy(static_cast<RawImage*>(std::malloc(d.stride * static_cast<std::size_t>(d.height) + 2048)));
  if (!copy) return kStatusNoMemory;
  Header(copy.get(), d.width, d.height, d.bits, dpi);
  CopyRows(d, copy.get(), rb);
  Detail("Copying Image");
  if (d.bits == 1)
    CheckBW(copy.get(), codeLine, settings);
  else
    CheckGray(copy.get(), codeLine, settings);
  Detail("Done Copying Image");
  return 0;
}

// Modes 0 and 1: a Group 4 TIFF by threshold.
int CompressTIFF(const Dib& d, const char* file, int threshold, int dpi, char* codeLine,
                 const DibOutputSettings& settings) {
  if (!file || !*file || plat::IsMemoryName(file)) return kStatusInvalid;
  Detail("Compressing TIFF");
  // A 1-bit bitmap's check runs on its image with 1 = black.
  if (CheckWanted(settings, codeLine, dpi) && d.bits != 1) {
    int r = CheckOnCopy(d, dpi, codeLine, settings);
    if (r < 0) return r;
  }
  const std::size_t bytes = kRawImageHeader + RawRowBytes(d.width, 1) * static_cast<std::size_t>(d.height);
  MallocBlock<RawImage> bw(static_cast<RawImage*>(std::malloc(bytes)));
  if (!bw) return kStatusNoMemory;
  if (d.bits == 1) {
    OneBitToRaw(d, bw.get(), dpi, threshold);
    if (CheckWanted(settings, codeLine, dpi)) CheckBW(bw.get(), codeLine, settings);
  } else {
    funcDIBThresholdToRawImage(d.rows, bw.get(), d.width, d.height, d.bits, static_cast<int>(d.stride), dpi, threshold);
  }
  return plat::WriteOutputFile(file, win::sIRead | win::sIWrite | win::sIOwnerOnly, false, kStatusFileOpen,
                               kStatusFileOpen, [&](int fd) {
    const int r = funcCompressImageTIFF(fd, 0, bw.get(), settings.micrTag);
    return r < 0 ? r : WrittenLength(fd);
  });
}

}  // namespace

int funcDIBThresholdToRawImage(const std::uint8_t* rows, RawImage* out, int width, int height, int bitsPerPixel,
                               int stride, int dpi, int threshold) {
  if (!rows || !out) return kStatusBadParameter;
  if ((bitsPerPixel != 4 && bitsPerPixel != 8) || width <= 0 || height <= 0) {
    Header(out, width, 0, 1, dpi);
    return static_cast<int>(kRawImageHeader);
  }
  Header(out, width, height, 1, dpi);
  const std::size_t rb = RawRowBytes(width, 1);
  std::uint8_t* o = RawRows(out);
  for (int y = height - 1; y >= 0; --y, o += rb)
    funcThresholdRowBW(rows + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride), bitsPerPixel, width, 1,
                       threshold, o);
  return static_cast<int>(kRawImageHeader + rb * static_cast<std::size_t>(height));
}

std::size_t funcDIBToRawImageBytes(const void* bitmap, int mode) {
  Dib d{};
  if (Describe(const_cast<void*>(bitmap), d) != 0) return 0;
  const int bits = mode == 1 ? (d.bits == 1 || d.bits == 4 || d.bits == 8 ? 1 : 0) : d.bits;
  return kRawImageHeader + RawRowBytes(d.width, bits) * static_cast<std::size_t>(d.height);
}

int funcDIBToRawImage(void* bitmap, RawImage* out, int mode, int, int, int threshold, int dpi, char* codeLine,
                      const DibOutputSettings& settings) {
  if (!out) return kStatusBadParameter;
  Dib d{};
  if (int r = Describe(bitmap, d); r != 0) return r;
  Detail("Deciphered DIB Header");
  const bool check = CheckWanted(settings, codeLine, dpi);
  if (mode == 1) {
    if (d.bits == 1) {
      int size = OneBitToRaw(d, out, dpi, threshold);
      if (check) CheckBW(out, codeLine, settings);
      return size;
    }
    int size = funcDIBThresholdToRawImage(d.rows, out, d.width, d.height, d.bits, static_cast<int>(d.stride), dpi,
                                          threshold);
    if (check && out->height > 0) CheckBW(out, codeLine, settings);
    return size;
  }
  const std::size_t rb = RawRowBytes(d.width, d.bits);
  Header(out, d.width, rb ? d.height : 0, d.bits, dpi);
  if (rb == 0) return static_cast<int>(kRawImageHeader);
  if (d.bits == 24) {
    for (int y = 0; y < d.height; ++y) {
      std::uint8_t* r = d.rows + static_cast<std::size_t>(y) * d.stride;
      for (int x = 0; x < d.width; ++x) std::swap(r[3 * x], r[3 * x + 2]);
    }
  }
  Detail("Copying Image");
  CopyRows(d, out, rb);
  Detail("Done Copying Image");
  if (check && d.bits == 1)
    CheckBW(out, codeLine, settings);
  else if (check)
    CheckGray(out, codeLine, settings);
  return static_cast<int>(kRawImageHeader + rb * static_cast<std::size_t>(d.height));
}

namespace {

long FileLength(const char* file) {
  int fd = win::_open(file, win::oRdOnly | win::oBinary);
  if (fd < 0) return kStatusFileOpen;
  long n = win::_lseek(fd, 0, SEEK_END);
  win::_close(fd);
  return n < 0 ? kStatusFileOpen : n;
}

int LengthResult(const char* file) {
  long n = FileLength(file);
  return n < 0 ? static_cast<int>(n) : static_cast<int>(std::min<long>(n, 0x7FFFFFFF));
}

// Mode 3 for 4- and 8-bit bitmaps: the bitmap writer, with the library's
// mark in the green of colour 0.
int CompressBMP(const Dib& d, const char* file, int dpi, char* codeLine, const DibOutputSettings& settings) {
  if (CheckWanted(settings, codeLine, dpi))
    CheckDIBBits(d.rows, d.width, d.height, static_cast<int>(d.stride), d.bits, dpi, codeLine, settings);
  std::uint8_t* table = d.base + 40;
  table[1] = 53;
  int r = funcWriteDIBBMPImage(d.rows, table, file, d.width, d.height, static_cast<int>(d.stride), d.bits, dpi, dpi);
  if (r < 0) return r;
  return LengthResult(file);
}

const char* CodecTag(int mode, int bits) {
  if (bits == 24) return "JPEG";
  switch (mode) {
    case 4: return "JPEGG";
    case 5: return "GIF";
    case 6: return "PCX";
    case 7: return "JPEG";
    case 8: return "PROG";
    case 9: return "PROGG";
    default: return "BMP";
  }
}

int CodecToFile(const Dib& d, int fd, int mode, int dpi, const DibOutputSettings& settings);

int CompressCodec(const Dib& d, const char* file, int mode, int dpi, char* codeLine,
                  const DibOutputSettings& settings) {
  if (CheckWanted(settings, codeLine, dpi))
    CheckDIBBits(d.rows, d.width, d.height, static_cast<int>(d.stride), d.bits, dpi, codeLine, settings);
  if (!file) return kStatusBadFileName;
  // For its owner only, as every image file the library writes: the
  // images carry the documents' account data.
  return plat::WriteOutputFile(file, win::sIRead | win::sIWrite | win::sIOwnerOnly, false, kStatusBadFileName,
                               kStatusBadFileName, [&](int fd) { return CodecToFile(d, fd, mode, dpi, settings); });
}

// The codec's image of the bitmap on fd: its length, or a negative status.
int CodecToFile(const Dib& d, int fd, int mode, int dpi, const DibOutputSettings& settings) {
  CompStruct cs;
  if (funcClearCompStruct(&cs) != 0) return kStatusBadParameter;
  cs.handle = fd;
  std::strcpy(cs.formatTag, CodecTag(mode, d.bits));
  cs.width = static_cast<std::uint16_t>(d.width);
  cs.height = static_cast<std::uint16_t>(d.height);
  cs.rowsPerCall = 1;
  cs.bitsPerPixel = static_cast<std::uint16_t>(d.bits == 24 ? 24 : 8);
  std::uint8_t palette[768] = {};
  if (d.bits != 24) {
    Detail(d.bits == 8 ? "Compressing 8 Bit Image" : "Compressing 4 Bit Data");
    Detail("Copying Palette");
    const std::uint8_t* table = d.base + 40;
    int entries = d.bits == 8 ? 256 : 16;
    for (int i = 0; i < entries; ++i) {
      palette[3 * i] = table[4 * i + 2];
      palette[3 * i + 1] = table[4 * i + 1];
      palette[3 * i + 2] = table[4 * i];
    }
    Detail("Done Copying Palette");
    cs.paletteInput = 1;
    cs.palette = palette;
    cs.restartHeader = static_cast<std::uint16_t>(settings.pelvoJPEG);
  } else {
    Detail("Starting 24 Bit Compression");
    cs.useMmx = 1;
  }
  cs.quality = static_cast<std::uint16_t>(funcJpegQuality(settings.jpegQuality));
  cs.densityX = cs.densityY = static_cast<std::uint16_t>(dpi);
  cs.densityUnit = 1;
  cs.writeJfif = 1;
  // Progressive JPEG keeps its coefficients in the library's block store.
  cs.allocateBlocks = &funcBlockStoreAlloc;
  cs.getBlocks = &funcBlockStoreGet;
  cs.releaseBlocks = &funcBlockStoreFree;
  if (funcInitComp(&cs) < 0) {
    funcEndComp(&cs);   // whatever the start took is given back
    return kStatusBadParameter;
  }
  std::size_t rowBytes = d.bits == 24 ? 3u * d.width + 32 : static_cast<std::size_t>(d.width) + 128;
  std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[rowBytes]());
  if (!row) {
    funcEndComp(&cs);
    return kStatusNoMemory;
  }
  Detail("Copying and Compressing Image");
  for (int y = 0; y < d.height; ++y) {
    const std::uint8_t* in = d.rows + static_cast<std::size_t>(d.height - 1 - y) * d.stride;
    const std::uint8_t* line = in;
    if (d.bits == 4) {
      for (int x = 0; x < d.width; ++x) row[x] = (x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4);
      line = row.get();
    } else if (d.bits == 24) {
      for (int x = 0; x < d.width; ++x) {
        row[3 * x] = in[3 * x + 2];
        row[3 * x + 1] = in[3 * x + 1];
        row[3 * x + 2] = in[3 * x];
      }
      line = row.get();
    }
    cs.lineFunc(0, y, d.width, y + 1, line);
  }
  Detail("Done Copying and Compressing Image");
  if (funcEndComp(&cs) < 0) return funcCodecWriteStatus(funcGetCodecError());
  return WrittenLength(fd);
}

}  // namespace

void funcSetCodeLineImageCheck(const CodeLineImageCheck* check) { g_check = check; }

int KZ_CompressDIB(void* bitmap, const char* file, int mode, int, int, int threshold, int dpi, char* codeLine,
                   const DibOutputSettings& settings) {
  funcTrace("Starting KZ_CompressDIB");
  Dib d{};
  if (int r = Describe(bitmap, d); r != 0) return r;
  Detail("Deciphered DIB Header");
  if (d.bits != 1 && d.bits != 4 && d.bits != 8 && d.bits != 24) return kStatusUnsupportedImage;
  if (mode == 0 || mode == 1) {
    if (d.bits == 24) return kStatusUnsupportedImage;
    return CompressTIFF(d, file, threshold, dpi, codeLine, settings);
  }
  if (d.bits == 1) return kStatusUnsupportedImage;
  if (d.bits == 24 && mode != 3 && mode != 4) return kStatusUnsupportedImage;
  if (mode == 3 && d.bits != 24) return CompressBMP(d, file, dpi, codeLine, settings);
  return CompressCodec(d, file, mode, dpi, codeLine, settings);
}
