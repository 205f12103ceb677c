// Gray and colour image files: BMP writers of our own, JPEG and BMP
// through the multi-format codec.
#include "imaging/gray_writers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "codecs/bmp_header.h"
#include "codecs/byte_order.h"
#include "codecs/multiformat/codec.h"
#include "core/apilog.h"
#include "core/status_codes.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

// Writes raw images as BMP or JPEG, to a descriptor, a named file or a block of memory. The BMP
// writers here build the header and gray table themselves and send the rows through a buffer in
// fixed-size blocks, while the codec paths fill a CompStruct, start the codec, hand it rows
// through lineFunc and close it with funcEndComp, also after a failure. 4-bit rows are widened to
// one byte a pixel for the codec. The descriptor path keeps its codec record and gray palette in
// file-level variables; the memory path has its own on the stack.
constexpr int kBlock = 8192;

// Read when funcCompressImageGray sets up a 4- or 8-bit image, so a change takes effect from the
// next call.
int g_iPelvoJPEG = 0;

// A 24-bit BMP has no colour table; the other depths have one entry for each pixel value, 2, 16 or
// 256.
int TableEntries(int bits) { return bits == 24 ? 0 : 1 << bits; }

// The header of a BMP the library writes; a packed bitmap's file carries
// the mark 48 in both reserved fields.
void BuildHeader(std::uint8_t* h, int width, int height, int bits, std::size_t stride, int xDpi, int yDpi,
                 bool dibMark) {
  funcPutBMPHeader(h, width, height, bits, static_cast<std::uint32_t>(TableEntries(bits)),
                   static_cast<std::uint64_t>(height) * stride, xDpi, yDpi);
  if (dibMark) {
    funcPutLE16(h + 6, 48);
    funcPutLE16(h + 8, 48);
  }
}

// The gray table of a raw image: 1-bit 0 white and 1 black, 4-bit i x 17,
// 8-bit i.
void RawTable(std::uint8_t* t, int bits) {
  if (bits == 1) {
    // Only three bytes of each entry are set; the fourth stays 0 because WriteRawBMP hands over a
    // zeroed buffer.
    std::memset(t, 255, 3);
    std::memset(t + 4, 0, 3);
    return;
  }
  int n = TableEntries(bits);
  for (int i = 0; i < n; ++i) {
    auto g = static_cast<std::uint8_t>(bits == 4 ? funcGray4Level(static_cast<unsigned>(i)) : i);
    t[4 * i] = t[4 * i + 1] = t[4 * i + 2] = g;
    t[4 * i + 3] = 0;
  }
}

bool Writes(int fd, const std::uint8_t* data, std::size_t n) {
  // A short write counts as a failure just like an error return of -1; the rest is not retried.
  return win::_write(fd, data, static_cast<unsigned>(n)) == static_cast<int>(n);
}

void LogIf(const char* text) {
  funcTrace("%s", text);
}

// The BMP of a raw image on fd, its rows bottom-up at their stride, in
// blocks of 8192 bytes. `errors` names the log lines of the caller.
int WriteRawBMP(int fd, const RawImage* image, const char* const errors[3]) {
  const int w = image->width, h = image->height, bits = image->bitsPerPixel;
  const std::size_t rowBytes = RawRowBytes(w, bits);
  // BMP rows are padded to a multiple of 4 bytes: five 24-bit pixels take 15 bytes and a stride of
  // 16.
  const std::size_t stride = (rowBytes + 3) & ~static_cast<std::size_t>(3);
  // Room for the header and table (at most 1078 bytes) and one padded row
  // beyond the block, whatever the width.
  const std::size_t capacity = std::max<std::size_t>(16384, kBlock + 1078 + stride);
  std::unique_ptr<std::uint8_t[]> buf(new (std::nothrow) std::uint8_t[capacity]());
  if (!buf) return kStatusNoMemory;
  BuildHeader(buf.get(), w, h, bits, stride, image->dpi, image->dpi, false);
  RawTable(buf.get() + 54, bits);
  // The pixel data follows the header and table directly, so the first row starts at 54 for 24
  // bits, 118 for 4 bits and 1078 for 8 bits.
  std::size_t pending = 54 + 4 * static_cast<std::size_t>(TableEntries(bits));
  const std::uint8_t* rows = RawRows(image);
  for (int y = h - 1; y >= 0; --y) {
    std::uint8_t* out = buf.get() + pending;
    const std::uint8_t* in = rows + static_cast<std::size_t>(y) * rowBytes;
    if (bits == 24) {
      for (int x = 0; x < w; ++x) {
        // The raw image stores red first, a BMP blue first, so the outer two bytes change places.
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
      }
    } else {
      std::memcpy(out, in, rowBytes);
    }
    // The buffer is reused after each block, so the padding must be cleared here or it would carry
    // bytes of earlier rows.
    std::memset(out + rowBytes, 0, stride - rowBytes);
    pending += stride;
    // On leaving this loop at most 8192 bytes are pending, which is why one more row always fits
    // the buffer. A first 24-bit row of stride 12000 makes 12054 pending: 8192 are written and
    // 3862 move to the front.
    while (pending > kBlock) {
      if (!Writes(fd, buf.get(), kBlock)) {
        LogIf(errors[bits == 8 ? 0 : 1]);
        return kStatusDiskWrite;
      }
      std::memmove(buf.get(), buf.get() + kBlock, pending - kBlock);
      pending -= kBlock;
    }
  }
  // A remainder of exactly 8192 bytes also ends up here, since the loop above writes only while
  // more than a block is pending.
  if (pending && !Writes(fd, buf.get(), pending)) {
    LogIf(errors[2]);
    return kStatusDiskWrite;
  }
  return 1;
}

constexpr int kOwnerOnly = win::sIRead | win::sIWrite | win::sIOwnerOnly;

// 256 entries of three bytes, without the filler byte that a BMP table entry has. The codec record
// keeps a pointer to it, so it must outlast the call that fills it.
std::uint8_t g_grayRamp[768];
CompStruct g_grayComp;

void GrayRamp(std::uint8_t* p, int entries, int step) {
  // Step 1 with 256 entries gives 0 to 255; step 17 with 16 entries also ends at 255, as 15 x 17.
  for (int i = 0; i < entries; ++i) p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = static_cast<std::uint8_t>(i * step);
}

// A 4-bit row one byte a pixel: its gray levels 0, 17, ... 255, or the
// nibbles themselves.
void Widen4(const std::uint8_t* in, int width, std::uint8_t* out, bool levels) {
  for (int x = 0; x < width; ++x) {
    // The left pixel of a pair is in the high nibble. With an odd width the low nibble of the last
    // byte is never used.
    std::uint8_t b = in[x / 2];
    std::uint8_t n = (x & 1) ? (b & 0x0F) : (b >> 4);
    out[x] = levels ? funcGray4Level(n) : n;
  }
}

}  // namespace

void funcSetPelvoJPEG(int value) { g_iPelvoJPEG = value; }
int funcPelvoJPEG() { return g_iPelvoJPEG; }

int funcWriteBMPImage(int fd, const RawImage* image) {
  static const char* const errors[3] = {"Disk Write Error 1 in funcWriteBMPImage",
                                        "Disk Write Error 2 in funcWriteBMPImage",
                                        "Disk Write Error 3 in funcWriteBMPImage"};
  // 1-bit images are refused here, though funcCompressImageBMP takes them through the same row
  // writer.
  if (!image || (image->bitsPerPixel != 4 && image->bitsPerPixel != 8 && image->bitsPerPixel != 24))
    return kStatusBadBitsPerPixel;
  if (image->width <= 0 || image->height <= 0) return kStatusBadBitsPerPixel;
  // The header must land at offset 0, whatever the descriptor's position was. Nothing is
  // truncated, so a longer earlier content keeps its tail.
  if (win::_lseek(fd, 0, SEEK_SET) != 0) return kStatusDiskWrite;
  return WriteRawBMP(fd, image, errors);
}

int funcCompressImageBMP(const char* file, const RawImage* image, int) {
  static const char* const errors[3] = {"Disk Write Error 1 in funcCompressImageBMP",
                                        "Disk Write Error 1 in funcCompressImageBMP",
                                        "Disk Write Error 2 in funcCompressImageBMP"};
  if (!image || (image->bitsPerPixel != 1 && image->bitsPerPixel != 4 && image->bitsPerPixel != 8 &&
                 image->bitsPerPixel != 24))
    return kStatusBadBitsPerPixel;
  if (image->width <= 0 || image->height <= 0) return kStatusBadBitsPerPixel;
  if (!file) return kStatusFileOpen;
  if (plat::IsMemoryName(file)) return kStatusInvalid;   // a file-only writer never makes a file named "MD:..."
  return plat::WriteOutputFile(file, kOwnerOnly, false, kStatusFileOpen, kStatusDiskWrite,
                               [&](int fd) { return WriteRawBMP(fd, image, errors); });
}

// Unlike the raw image writers, this one neither flips, pads nor reorders anything: the caller's
// rows and table go out as they lie in memory, so they must already be in BMP order. The stride is
// checked only to cover the pixels of a row.
int funcWriteDIBBMPImage(const std::uint8_t* rows, const std::uint8_t* colourTable, const char* file, int width,
                         int height, int stride, int bitsPerPixel, int xDpi, int yDpi) {
  if ((bitsPerPixel != 4 && bitsPerPixel != 8) || !rows || !colourTable || width <= 0 || height <= 0 ||
      stride < static_cast<int>(RawRowBytes(width, bitsPerPixel)))
    return kStatusBadBitsPerPixel;
  if (!file) return kStatusFileOpen;
  if (plat::IsMemoryName(file)) return kStatusInvalid;
  return plat::WriteOutputFile(file, kOwnerOnly, false, kStatusFileOpen, kStatusDiskWrite, [&](int fd) {
    std::uint8_t header[54] = {};
    BuildHeader(header, width, height, bitsPerPixel, static_cast<std::size_t>(stride), xDpi, yDpi, true);
    if (!Writes(fd, header, 54)) {
      LogIf("Disk Write Error in funcWriteDIBBMPImage1 Image200");
      return kStatusDiskWrite;
    }
    // Four bytes an entry: 64 bytes for 4 bits and 1024 for 8, all of which the caller's table
    // must hold.
    if (!Writes(fd, colourTable, 4u << bitsPerPixel)) {
      LogIf("Disk Write Error in funcWriteDIBBMPImage2 Image200");
      return kStatusDiskWrite;
    }
    if (!Writes(fd, rows, static_cast<std::size_t>(height) * static_cast<std::size_t>(stride))) {
      LogIf("Disk Write Error in funcWriteDIBBMPImage3 Image200");
      return kStatusDiskWrite;
    }
    return 1;
  });
}

int funcCodecWriteStatus(int codecError) {
  return codecError == kCodecShortWrite ? kStatusDiskWrite : kStatusCompression;
}

int funcCompressImageGray(int fd, int format, const RawImage* image, int jpegQuality) {
  if (!image) return kStatusUnsupportedImage;
  const int w = image->width, h = image->height, bits = image->bitsPerPixel;
  // Format 3 leaves before the codec record is touched; funcWriteBMPImage does its own depth and
  // size checks.
  if (format == 3) return funcWriteBMPImage(fd, image);
  funcTrace("funcCompressImageGray(%d,%d,%d,%d)", w, h, image->dpi, bits);
  CompStruct& cs = g_grayComp;
  // The record is shared by all calls, so clearing it keeps the previous image's settings out of
  // this one.
  if (funcClearCompStruct(&cs) != 0) return kStatusBadParameter;
  cs.handle = fd;
  // A 24-bit image becomes a colour JPEG for any format other than 3; the format is looked at
  // again only for gray images.
  if (bits == 24) {
    std::strcpy(cs.formatTag, "JPEG");
    cs.bitsPerPixel = 24;
    cs.quality = static_cast<std::uint16_t>(funcJpegQuality(jpegQuality));
    cs.useMmx = 1;
  } else {
    GrayRamp(g_grayRamp, 256, 1);
    // 4-bit images are announced as 8-bit too, because their rows are widened to full gray levels
    // before the codec sees them.
    cs.bitsPerPixel = 8;
    cs.palette = g_grayRamp;
    if (format == 4) {
      std::strcpy(cs.formatTag, "JPEGG");
      cs.quality = static_cast<std::uint16_t>(funcJpegQuality(jpegQuality));
      cs.useMmx = 1;
    } else {
      std::strcpy(cs.formatTag, "BMP");
      cs.paletteInput = 1;
    }
    cs.restartHeader = static_cast<std::uint16_t>(g_iPelvoJPEG);
  }
  cs.writeJfif = 1;
  cs.densityUnit = 1;
  cs.densityX = cs.densityY = static_cast<std::uint16_t>(image->dpi);
  cs.width = static_cast<std::uint16_t>(w);
  cs.height = static_cast<std::uint16_t>(h);
  // Matches the bands of 16 rows that the loop below hands over.
  cs.rowsPerCall = 16;
  const std::size_t pixelBytes = bits == 24 ? 3 : 1;
  std::vector<std::uint8_t> band;
  try {
    // Sized for a full band even when the image has fewer rows. Only 4-bit images are copied into
    // it.
    band.assign(static_cast<std::size_t>(w) * 16 * pixelBytes + 2048, 0);
  } catch (const std::bad_alloc&) {
    return kStatusNoMemory;
  }
  if (funcInitComp(&cs) < 0) {
    funcEndComp(&cs);   // whatever the start took is given back
    return kStatusCompression;
  }
  const std::size_t srcRow = RawRowBytes(w, bits);
  const std::uint8_t* rows = RawRows(image);
  for (int first = 0; first < h; first += 16) {
    // The last band may be shorter: 40 rows go out as 16, 16 and 8.
    int n = std::min(16, h - first);
    // 8- and 24-bit rows lie in the image as the band holds them: they go
    // to the codec from where they are.
    const std::uint8_t* data = rows + static_cast<std::size_t>(first) * srcRow;
    if (bits == 4) {
      for (int i = 0; i < n; ++i) Widen4(data + i * srcRow, w, band.data() + static_cast<std::size_t>(i) * w, true);
      data = band.data();
    }
    // The row range is half open, from first up to but not including first + n. The error code is
    // kept in failed before the codec is closed, so that it decides the status.
    if (const int failed = cs.lineFunc(0, first, w, first + n, data); failed != 0) {
      funcEndComp(&cs);
      return funcCodecWriteStatus(failed);
    }
  }
  // Closing can fail as well, and a short write at that point must still come out as a disk error,
  // so the codec's own error code is fetched.
  if (funcEndComp(&cs) < 0) return funcCodecWriteStatus(funcGetCodecError());
  return 1;
}

int funcCompressImageMemGray(const char* memoryPath, const RawImage* image, int format, int jpegQuality) {
  // A path without the prefix answers 1 with nothing written, before the image is even looked at.
  if (!memoryPath || memoryPath[0] != 'M' || memoryPath[1] != 'D' || memoryPath[2] != ':') return 1;
  if (!image || (image->bitsPerPixel != 4 && image->bitsPerPixel != 8 && image->bitsPerPixel != 24))
    return kStatusInvalid;
  const int w = image->width, h = image->height, bits = image->bitsPerPixel;
  if (w <= 0 || h <= 0) return kStatusInvalid;
  std::uint8_t* at = nullptr;
  std::size_t avail = 0;
  if (plat::ResolveMemoryName(memoryPath, &at, &avail) != 0) return kStatusInvalid;
  CompStruct cs;
  if (funcClearCompStruct(&cs) != 0) return kStatusNoMemory;
  cs.useMmx = 1;
  // No descriptor is used: the output goes to memBase, bounded by windowSize.
  cs.handle = -1;
  cs.memBase = at;
  // The output limit for a JPEG, whose size is not known beforehand; the BMP branch below replaces
  // it with the exact file size.
  std::int64_t window = 1048576;
  cs.quality = static_cast<std::uint16_t>(funcJpegQuality(jpegQuality));
  // The codec record points at this array, so it has to stay in scope until funcEndComp.
  std::uint8_t ramp[768];
  if (bits == 24) {
    std::strcpy(cs.formatTag, "JPEG");
    cs.bitsPerPixel = 24;
  } else {
    std::strcpy(cs.formatTag, "JPEGG");
    cs.bitsPerPixel = 8;
    GrayRamp(ramp, 256, 1);
    cs.palette = ramp;
  }
  cs.writeJfif = 1;
  cs.densityUnit = 1;
  cs.densityX = cs.densityY = static_cast<std::uint16_t>(image->dpi);
  cs.width = static_cast<std::uint16_t>(w);
  cs.height = static_cast<std::uint16_t>(h);
  cs.rowsPerCall = 1;
  bool bmp4 = false;
  if (format == 3) {
    // Replaces the JPEG tag set above; the size, density and 8-bit gray ramp already in the record
    // stay valid.
    std::strcpy(cs.formatTag, "BMP");
    // The window holds the whole file (header, table and padded rows), so
    // that an image is never cut short at its end; what does not fit the
    // caller's block fails as a write past the window.
    const int outBits = bits == 4 ? 4 : bits == 8 ? 8 : 24;
    // A 4-bit image of 101 x 50 has 404 bits a row, hence a stride of 52; with the 54-byte header
    // and the 64-byte table the file takes 2718 bytes.
    const std::int64_t stride = ((static_cast<std::int64_t>(w) * outBits + 31) / 32) * 4;
    const std::int64_t table = outBits == 24 ? 0 : 4LL << outBits;
    const std::int64_t whole = 54 + table + stride * h;
    if (bits == 4) {
      window = whole;
      cs.bitsPerPixel = 4;
      // A 4-bit BMP keeps its nibbles as palette indexes, so the 256-entry ramp gives way to 16
      // levels spaced 17 apart.
      GrayRamp(ramp, 16, 17);
      cs.palette = ramp;
      cs.paletteSize = 16;
      cs.paletteInput = 1;
      bmp4 = true;
    } else if (bits == 8) {
      window = whole;
      cs.paletteInput = 1;
    } else {
      window = whole;
    }
  }
  // Never past the block the name points into.
  cs.windowSize = std::min<std::int64_t>(window, static_cast<std::int64_t>(avail));
  if (funcInitComp(&cs) < 0) {
    funcEndComp(&cs);   // whatever the start took is given back
    return kStatusCompression;
  }
  const std::size_t srcRow = RawRowBytes(w, bits);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * (bits == 24 ? 3 : 1) + 128);
  const std::uint8_t* rows = RawRows(image);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = rows + static_cast<std::size_t>(y) * srcRow;
    const std::uint8_t* line = in;
    if (bits == 4) {
      // For a 4-bit BMP the row holds indexes 0 to 15 into the short palette; for a JPEG it holds
      // the gray levels themselves. Mixing the two would give a wrong picture without an error.
      Widen4(in, w, row.data(), !bmp4);
      line = row.data();
    }
    if (cs.lineFunc(0, y, w, y + 1, line) != 0) {
      funcEndComp(&cs);
      return kStatusCompression;
    }
  }
  int r = funcEndComp(&cs);
  // A result that is not negative is passed on as the codec gave it, so success here differs from
  // the 1 of the file writers.
  return r < 0 ? kStatusCompression : r;
}
