// The own decoder's debug output: the test, temp and result logs, the
// waveform plot and its BMP writer, and the sample inverter.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "codecs/bmp_header.h"
#include "codecs/byte_order.h"
#include "micr/yd_decoder.h"
#include "micr/yd_internal.h"
#include "platform/files.h"

namespace {

// The setting of the document being decoded; 0 between documents.
int g_documentLogBits = 0;

// The four gates below go through these bits. They are 0 outside a decode, so a log call made then
// writes nothing.
int VerifyLogBits() { return g_documentLogBits; }

// Appends the text and a line end to the log named by the pattern and the
// document number; a file that cannot be opened is skipped.
void AppendLine(const char* pattern, const char* text) {
  // The number wraps at 10000, so document 10000 appends to the files of document 0. The log is
  // opened and closed again for each line, and no descriptor stays open between calls.
  char path[64];
  std::snprintf(path, sizeof path, pattern, yd::DocumentNumber() % 10000u);
  const int fd = win::_open(path, win::oWrOnly | win::oAppend | win::oCreat | win::oText);
  if (fd < 0) return;
  const size_t n = std::strlen(text);
  win::_write(fd, text, static_cast<unsigned>(n));
  win::_write(fd, "\n", 1);
  win::_close(fd);
}

// Formats into 1024 bytes, so longer text is cut to 1023 characters. It uses up ap; the caller
// pairs va_start with va_end and must not read ap afterwards.
void VAppend(const char* pattern, const char* format, va_list ap) {
  char line[1024];
  std::vsnprintf(line, sizeof line, format, ap);
  AppendLine(pattern, line);
}

// The widths are minimums: document 7 gives test0007.log and resu3G07.log, document 123 gives
// test0123.log and resu3G123.log.
constexpr const char* kTestLog = "c:\\test%04u.log";
constexpr const char* kTempLog = "c:\\temp%04u.log";
constexpr const char* kResultLog = "c:\\resu3G%02u.log";

}  // namespace

namespace yd {

// A negative setting has its high bits set and could switch logs on by accident (-1 sets every
// bit), so it counts as 0.
void BeginDocumentLogs(int verifyLog) { g_documentLogBits = verifyLog < 0 ? 0 : verifyLog; }
void EndDocumentLogs() { g_documentLogBits = 0; }

// Bit 4 opens both the test log and the result log.
bool TestLogOn() { return (VerifyLogBits() & 4) != 0; }
// Bit 8 alone is not enough: the temp log stays shut until some character has been marked
// doubtful, and that mark outlasts the document.
bool TempLogOn() { return (VerifyLogBits() & 8) != 0 && Doubtful(); }

void TestLogf(const char* format, ...) {
  if (!TestLogOn()) return;
  va_list ap;
  va_start(ap, format);
  VAppend(kTestLog, format, ap);
  va_end(ap);
}

void TempLogf(const char* format, ...) {
  if (!TempLogOn()) return;
  va_list ap;
  va_start(ap, format);
  VAppend(kTempLog, format, ap);
  va_end(ap);
}

void ResultLogf(const char* format, ...) {
  if (!TestLogOn()) return;
  va_list ap;
  va_start(ap, format);
  VAppend(kResultLog, format, ap);
  va_end(ap);
}

}  // namespace yd

// Takes finished text, not a format, so percent signs in it are written as they are.
void funcYDTestLog(const char* text) {
  if (yd::TestLogOn()) AppendLine(kTestLog, text);
}
void funcYDTempLog(const char* text) {
  if (yd::TempLogOn()) AppendLine(kTempLog, text);
}
void funcYDResultLog(const char* text) {
  if (yd::TestLogOn()) AppendLine(kResultLog, text);
}

int funcYDWriteBMP(int width, int height, int bitsPerPixel, int dpi,
                   const uint8_t* rows, const char* fileName) {
  // The input rows must be packed without padding, top row first.
  if (width <= 0 || height <= 0 || !rows || !fileName) return 0;
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)
    return 0;
  // Rounds up to whole bytes, then to the multiple of four that BMP rows need: 10 pixels at 1 bit
  // take 2 bytes, padded to 4.
  const size_t rowBytes = (static_cast<size_t>(width) * bitsPerPixel + 7) / 8;
  const size_t padded = (rowBytes + 3) & ~size_t{3};
  const unsigned colours = bitsPerPixel == 24 ? 0u : 1u << bitsPerPixel;
  // File header, info header and four bytes per palette entry: 1078 at 8 bits, 54 at 24 bits,
  // which has no palette.
  const size_t offBits = 14 + 40 + 4 * static_cast<size_t>(colours);
  const size_t imageBytes = padded * static_cast<size_t>(height);
  std::vector<uint8_t> b(54);
  b.reserve(offBits + imageBytes);
  funcPutBMPHeader(b.data(), width, height, bitsPerPixel, colours, imageBytes, dpi, dpi);
  // Image size and number of colours used, at their fixed places in the BMP header. They are set
  // after the general header call so that these values stand.
  funcPutLE32(&b[34], static_cast<uint32_t>(imageBytes));
  funcPutLE32(&b[46], colours);
  // Palette entries are blue, green, red and a zero byte, all greys here. At 4 bits the factor 17
  // spreads 0..15 over 0..255.
  for (unsigned c = 0; c < colours; ++c) {
    unsigned g;
    if (bitsPerPixel == 1) g = c ? 0 : 255;  // white, then black
    else if (bitsPerPixel == 4) g = c * 17;
    else g = c;
    b.push_back(static_cast<uint8_t>(g));
    b.push_back(static_cast<uint8_t>(g));
    b.push_back(static_cast<uint8_t>(g));
    b.push_back(0);
  }
  // BMP stores the bottom row first, so the rows are appended in reverse.
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* r = rows + static_cast<size_t>(y) * rowBytes;
    b.insert(b.end(), r, r + rowBytes);
    b.insert(b.end(), padded - rowBytes, 0);
  }
  const int fd = win::_open(fileName, win::oWrOnly | win::oCreat | win::oTrunc | win::oBinary);
  if (fd < 0) return 0;
  win::_write(fd, b.data(), static_cast<unsigned>(b.size()));
  win::_close(fd);
  return 0;
}

int funcYDPlotWaveform(const uint16_t* samples, int count, const char* fileName, int mode) {
  if (!samples || count <= 0) return 0;
  // One row per sample, 256 pixels wide, black to start with; time runs down the image and the
  // value across it.
  std::vector<uint8_t> img(static_cast<size_t>(count) * 256, 0);
  for (int y = 0; y < count; ++y) {
    uint8_t* row = &img[static_cast<size_t>(y) * 256];
    // Vertical grid lines every 32 levels. The ticks that follow are centred on column 128: 15
    // solid pixels at every 50th sample, 5 spaced ones at the other tens.
    for (int g = 32; g <= 224; g += 32) row[g] = 255;
    if (y % 50 == 0) {
      for (int x = 121; x <= 135; ++x) row[x] = 255;
    } else if (y % 10 == 0) {
      for (int x = 124; x <= 132; x += 2) row[x] = 255;
    }
    unsigned v = samples[y];
    // Mode 0 plots the value as it is, mode 1 divides it by 4, other modes by 256. The mask keeps
    // the index inside the row, so 300 in mode 0 lands in column 44.
    if (mode == 1) v >>= 2;
    else if (mode != 0) v >>= 8;
    row[v & 0xFF] = 255;
  }
  return funcYDWriteBMP(256, count, 8, 100, img.data(), fileName);
}

void funcYDInvertSamples(uint16_t* samples, int count) {
  if (!samples || count <= 0) return;
  int high = 0, low = 65535;
  // The highest sample must be known before anything is rewritten, hence two passes.
  for (int i = 0; i < count; ++i) {
    high = samples[i] > high ? samples[i] : high;
    low = samples[i] < low ? samples[i] : low;
    yd::TempLogf("%5d:  %5d, iLow = %5d, iHigh = %5d", i, samples[i], low, high);
  }
  yd::TempLogf("iCodes = %d, High = %d, Low = %d, iTemp = %d\n", count, high, low, high - low);
  // Flips the waveform around its highest sample and keeps the upper byte: with a high of 60000, a
  // sample of 8800 becomes 51200 >> 8 = 200 and the highest sample becomes 0.
  for (int i = 0; i < count; ++i)
    samples[i] = static_cast<uint16_t>((high - samples[i]) >> 8);
}
