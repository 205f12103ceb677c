// Shared helpers of the imaging tests: packed bitmaps built in code, TIFF
// files read back through libtiff, and the command-line oracles.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/raw_image.h"

namespace imaging_test {

// A packed bitmap (40-byte header, table, rows bottom-up) whose pixel at
// (x, y), y counted from the top, is value(x, y): a palette index for 1,
// 4 and 8 bits (gray table 0 black .. max white), 0xRRGGBB for 24 bits.
std::vector<std::uint8_t> MakeDib(int width, int height, int bits,
                                  const std::function<std::uint32_t(int x, int y)>& value);

// A raw image whose pixel at (x, y) is value(x, y): the bit (1 = black) at
// 1 bit, the nibble at 4, the byte at 8, 0xRRGGBB at 24. Unused bits and
// nibbles at the ends of rows are 0.
std::vector<std::uint8_t> MakeRaw(int width, int height, int bits, int dpi,
                                  const std::function<std::uint32_t(int x, int y)>& value);
// The pixel at (x, y) in the same terms.
std::uint32_t RawPixel(const RawImage* image, int x, int y);
// The record's bytes: header and rows.
inline std::size_t RawBytes(const RawImage* image) {
  return kRawImageHeader + RawRowBytes(image->width, image->bitsPerPixel) * static_cast<std::size_t>(image->height);
}

// A 1-bit raw image (1 = black) of random pixels with a fixed seed.
std::vector<std::uint8_t> RandomBW(int width, int height, int dpi, std::uint32_t seed);
inline RawImage* AsRaw(std::vector<std::uint8_t>& b) { return reinterpret_cast<RawImage*>(b.data()); }

struct TiffInfo {
  bool ok = false;
  std::uint32_t width = 0, length = 0, rowsPerStrip = 0;
  std::uint16_t compression = 0, photometric = 0, bitsPerSample = 0, fillOrder = 0, resUnit = 0;
  float xres = 0, yres = 0;
  std::uint32_t strips = 0;
  std::uint64_t stripOffset = 0, stripBytes = 0;
  std::string software, dateTime;
  std::vector<std::uint8_t> rows;   // decoded, as stored, (width + 7) / 8 per row
  // The same rows with 1 = black as the page means them: its photometric
  // interpretation (and, for a palette, which of its two colours is the
  // darker) applied.
  std::vector<std::uint8_t> ink;
};
TiffInfo ReadTiff(const std::string& hostPath);
// The same for a TIFF image held in memory (as a "MD:" output leaves it).
TiffInfo ReadTiffMemory(const std::uint8_t* data, std::size_t size);

// Page `page` (from 1) of a bilevel TIFF as the library reads it: the page
// reader, the band decoder at full size and the page's polarity; rows of
// (width + 7) / 8 bytes, 1 = black. ok is false when the page is refused
// or does not decode to its end.
struct OurPage {
  bool ok = false;
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rows;
};
OurPage ReadPageAsLibraryDoes(const char* winName, int page = 1);

std::string ReadHostFile(const std::string& hostPath);
void WriteHostFile(const std::string& hostPath, const std::string& bytes);
// Scans the last of the lines that holds `key` with the format, from
// where the key begins; answers the fields converted (0 when no line holds
// the key).
int ScanLastLine(const std::vector<std::string>& lines, const char* key, const char* format, ...)
    __attribute__((format(scanf, 3, 4)));
// Runs a shell command; its standard output, and the exit status in *status.
std::string RunTool(const std::string& command, int* status = nullptr);
// PBM (P4) of a 1-bit raw image, PGM (P5) of an 8-bit one.
std::string ToPbm(const RawImage* image);
std::string ToPgm(const RawImage* image);
// A raw P4 or P5 file (as netpbm and ImageMagick write them) as a 1- or
// 8-bit raw image; empty when it is neither.
std::vector<std::uint8_t> FromPnm(const std::string& pnm, int dpi);

// A 1-bit raw image, white but for the pixels where black(x, y) holds.
std::vector<std::uint8_t> MakeBW(int width, int height, int dpi, const std::function<bool(int x, int y)>& black);
// Writes a 1-bit raw image as the library's Group 4 file (the 512-byte
// header with the empty code-line tag, or without the tag) under a Windows
// name: the writer's result (1).
int WriteG4(const char* winName, const RawImage* image, bool micrTag = true);
// The system's python3 (with PIL) running a script; its output.
std::string RunPython(const std::string& script, const std::string& args, int* status = nullptr);
// Runs fn in a child process whose files may grow to at most `bytes`
// (writes beyond fail as on a full disk): fn's result.
int WithFileSizeLimit(long bytes, const std::function<int()>& fn);
// Little-endian and big-endian fields of a byte string.
std::uint32_t Get(const std::string& s, std::size_t at, int bytes, bool bigEndian = false);
void Put(std::string& s, std::size_t at, int bytes, std::uint32_t value, bool bigEndian = false);

}  // namespace imaging_test
