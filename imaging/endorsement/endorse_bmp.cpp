// Uncompressed gray BMP files from top-down rows.
#include <algorithm>
#include <cstring>

#include "codecs/bmp_header.h"
#include "codecs/byte_order.h"
#include "core/apilog.h"
#include "core/status_codes.h"
#include "imaging/endorsement/endorse.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

// Turns top-down packed rows into a bottom-up BMP file. The arguments are checked before the file
// is created; then the header with its gray table is written, followed by the rows, gathered from
// last to first in a padded block. The first failed write ends the row loop, and the block is
// freed on that path too.
constexpr std::size_t kBlockBytes = 8192;

// File rows are padded to 4 bytes while source rows end at the next whole byte: 5 pixels of 4 bits
// take 3 bytes in the source and 4 in the file.
std::uint64_t PaddedRow(std::int64_t width, int bits) { return (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4; }

std::uint64_t SourceRow(std::int64_t width, int bits) {
  return (static_cast<std::uint64_t>(width) * bits + 7) / 8;
}

bool WriteAll(int fd, const void* data, std::size_t bytes) {
  return win::_write(fd, data, static_cast<unsigned>(bytes)) == static_cast<int>(bytes);
}

}  // namespace

int funcMakeBMPHeader(int width, int rows, int bitsPerPixel, int xDpi, int yDpi, std::uint8_t* buffer) {
  const int colours = 1 << bitsPerPixel;
  const int headerLength = 54 + 4 * colours;
  std::memset(buffer, 0, static_cast<std::size_t>(headerLength));
  funcPutBMPHeader(buffer, width, rows, bitsPerPixel, static_cast<std::uint32_t>(colours),
                   PaddedRow(width, bitsPerPixel) * static_cast<std::uint64_t>(rows), xDpi, yDpi);
  funcPutLE32(buffer + 46, static_cast<std::uint32_t>(colours));
  // The step spreads the grays evenly up to 255: 1 x 255, 15 x 17 or 255 x 1. The fourth byte of
  // each entry stays 0 from the memset.
  const int step = bitsPerPixel == 1 ? 255 : bitsPerPixel == 4 ? 17 : 1;
  for (int i = 0; i < colours; ++i) {
    std::uint8_t* q = buffer + 54 + 4 * i;
    q[0] = q[1] = q[2] = static_cast<std::uint8_t>(i * step);
  }
  return headerLength;
}

int funcRawToBMP(const char* file, const unsigned char* pixels, int width, int rows, int bitsPerPixel,
                 int xDpi, int yDpi) {
  funcTrace("RawToBMP(%s,%d,%d,%d,%d,%d)", file ? file : "", width, rows, bitsPerPixel, xDpi, yDpi);
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8) return kStatusInvalid;
  if (!pixels || width <= 0 || rows <= 0) return kStatusInvalid;
  // Both lengths are 64-bit, so the size checks below cannot wrap. The bound on a row also keeps
  // its byte count within the int that WriteAll compares with.
  const std::uint64_t padded = PaddedRow(width, bitsPerPixel);
  const std::uint64_t source = SourceRow(width, bitsPerPixel);
  // The file size field holds 32 bits; a row goes out in one write.
  if (padded > 0x7FFF0000u || 54 + 4 * 256 + padded * static_cast<std::uint64_t>(rows) > 0xFFFFFFFFu)
    return kStatusInvalid;
  if (!file) return kStatusRawBmpCreate;
  return plat::WriteOutputFile(file, win::sIRead | win::sIWrite | win::sIOwnerOnly, false, kStatusRawBmpCreate,
                               kStatusRawBmpWrite, [&](int fd) {
    // Rows go out in blocks of up to 8192 bytes, at least one row a block.
    const std::size_t L = static_cast<std::size_t>(padded);
    // A 28-byte row gives 292 rows a block. A row longer than 8192 bytes would give 0, and the
    // loop would never advance, hence the minimum of 1.
    const std::size_t perBlock = std::max<std::size_t>(1, kBlockBytes / L);
    // GHND memory starts zeroed, and the copies below write just the S source bytes of each L-byte
    // slot, so the padding goes out as zeros.
    win::HGLOBAL h = win::GlobalAlloc(win::GHND, std::max(kBlockBytes, perBlock * L) + 32);
    auto* block = static_cast<std::uint8_t*>(win::GlobalLock(h));
    if (!block) {
      if (h) win::GlobalFree(h);
      return kStatusRawBmpMemory;
    }
    int result = 0;
    std::uint8_t header[54 + 4 * 256];
    const int headerLength = funcMakeBMPHeader(width, rows, bitsPerPixel, xDpi, yDpi, header);
    if (!WriteAll(fd, header, static_cast<std::size_t>(headerLength))) result = kStatusRawBmpWrite;
    const std::size_t S = static_cast<std::size_t>(source);
    for (int done = 0; result == 0 && done < rows;) {
      const int n = static_cast<int>(std::min<std::size_t>(perBlock, static_cast<std::size_t>(rows - done)));
      for (int k = 0; k < n; ++k) {
        // With 24 rows the first one written is row 23 and the last is row 0.
        const std::size_t row = static_cast<std::size_t>(rows - 1 - done - k);
        std::memcpy(block + L * static_cast<std::size_t>(k), pixels + row * S, S);
      }
      if (!WriteAll(fd, block, L * static_cast<std::size_t>(n))) result = kStatusRawBmpWrite;
      done += n;
    }
    win::GlobalUnlock(h);
    win::GlobalFree(h);
    return result;
  });
}
