// RK200 ink-jet printing: the logo bitmap, the single text, and batch
// printing with its counter, as text or as a rendered endorsement bitmap.
#include "devices/rk200/rk200_print.h"

#include <cstdint>
#include <cstring>

#include "codecs/byte_order.h"
#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "core/text_copy.h"
#include "devices/rk200/rk200_device.h"
#include "devices/rk200/rk200_session.h"
#include "devices/rk200/rk200_status.h"
#include "imaging/endorsement/endorse.h"
#include "imaging/endorsement/endorse_format.h"
#include "imaging/windows/image_window.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/paths.h"

namespace {

using rk200::Ok;

constexpr int kLogoBytes = 8196;
constexpr int kPositionOffset = 200;
constexpr int kDoubleWidth = 0x1234;
constexpr int kEndorsementWidth = 1200;

BatchPrintState g_batch;

win::DWORD Device() { return funcRK200Session().dwDeviceID; }

// The logo file's name: up to its first blank unless names are taken whole.
void LogoName(const char* file, char* out, std::size_t size) {
  const bool whole = funcGetParam(kParamFileNamesTerminated) != 0;
  std::size_t n = 0;
  while (file[n] != '\0' && n + 1 < size && (whole || file[n] != ' ')) {
    out[n] = file[n];
    ++n;
  }
  out[n] = '\0';
}

// Where the pixels of the logo lie in the bytes read: false for a layout
// this path does not print (depth, size, pixels past what was read).
bool LogoLayout(const std::uint8_t* b, int read, std::size_t* pixels, int* width, int* height) {
  if (read < 26) return false;
  const std::uint32_t header = funcGetLE32(b + 14);
  long w = 0, h = 0, bits = 0;
  std::size_t start = 0;
  if (header == 40) {
    if (read < 54) return false;
    w = static_cast<std::int32_t>(funcGetLE32(b + 18));
    h = static_cast<std::int32_t>(funcGetLE32(b + 22));
    bits = funcGetLE16(b + 28);
    start = 54;
  } else if (header == 12) {
    w = funcGetLE16(b + 18);
    h = funcGetLE16(b + 20);
    bits = funcGetLE16(b + 24);
    start = 26;
  } else {
    return false;
  }
  if (bits != 1 && bits != 4 && bits != 8) return false;
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return false;
  start += (header == 40 ? 4u : 3u) << bits;
  const std::size_t stride = (static_cast<std::size_t>(w) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
  if (start > static_cast<std::size_t>(read) || stride * static_cast<std::size_t>(h) > static_cast<std::size_t>(read) - start)
    return false;
  *pixels = start;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// Renders the text into an endorsement bitmap and prints it.
int PrintRendered(const char* text) {
  const int model = g_iScannerModel;
  const int italic = g_batch.italic == kDoubleWidth ? 0 : g_batch.italic;
  int r = funcCheckEndorsementStart(model, kEndorsementWidth);
  if (r < 0) return r;
  funcCheckEndorsementText(model, g_batch.textHeight, g_batch.xOffset, g_batch.yOffset, g_batch.bold, italic,
                       g_batch.fontName, text);
  if (g_batch.italic == kDoubleWidth) funcCheckEndorsementDoubleWidth(0);
  win::HGLOBAL dib = funcCheckEndorsementEndhDIB(model);
  if (dib == nullptr) return kStatusNoMemory;
  const auto* p = static_cast<const std::uint8_t*>(win::GlobalLock(dib));
  int result = 1;
  if (p == nullptr) {
    result = kStatusNoMemory;
  } else {
    const int width = static_cast<std::int16_t>(funcGetLE16(p + 4));
    const int height = static_cast<std::int16_t>(funcGetLE16(p + 8));
    if (!Ok(RK2PrintBitmap(Device(), p + 48, width, height, g_batch.position, g_batch.flags)))
      result = funcRK200LastError();
    win::GlobalUnlock(dib);
  }
  win::GlobalFree(dib);
  return result;
}

}  // namespace

BatchPrintState& funcBatchPrintState() { return g_batch; }
void funcResetBatchPrint() { g_batch = BatchPrintState{}; }

int funcRK200PrintLogo(const char* file, int position, int flags) {
  if (file == nullptr || file[0] == '\0') {
    if (!Ok(RK2PrintBitmap(Device(), nullptr, 0, 0, 0, 1))) return funcRK200LastError();
    return 0;
  }
  const int ready = funcGetStatus(Device());
  if (ready < 0) return ready;
  char name[257];
  LogoName(file, name, sizeof name);
  const int fd = win::_open(name, win::oRdOnly | win::oBinary);
  if (fd < 0) return kStatusBmpOpen;
  static std::uint8_t bytes[kLogoBytes];
  const int read = win::_read(fd, bytes, kLogoBytes);
  win::_close(fd);
  if (read <= 0) return kStatusFileReadWrite;
  if (read < 2 || bytes[0] != 'B' || bytes[1] != 'M') return kStatusBmpOpen;
  std::size_t pixels = 0;
  int width = 0, height = 0;
  if (!LogoLayout(bytes, read, &pixels, &width, &height)) return kStatusBmpOpen;
  if (!Ok(RK2PrintBitmap(Device(), bytes + pixels, width, height, position + kPositionOffset, flags | 1)))
    return funcRK200LastError();
  return 1;
}

int funcRK200PrintText(const char* text, int position, int flags) {
  flags |= 1;
  if (text == nullptr) {
    RK2PrintText(Device(), "", 0, position, flags);
    return 0;
  }
  if (text[0] == '\0') return 0;
  const int ready = funcGetStatus(Device());
  if (ready < 0) return ready;
  if (!Ok(RK2PrintText(Device(), text, static_cast<int>(std::strlen(text)), position + kPositionOffset, flags)))
    return funcRK200LastError();
  return 1;
}

int BatchPrintString(int direction) {
  char text[256];
  g_batch.lastCounter = g_batch.counter;
  funcFormatPrintText(g_batch.format, g_batch.counter, text, sizeof text);
  funcTraceDetail("BatchPrintString %s", text);
  if (direction == 1) {
    g_batch.counter += g_batch.step;
    if (g_batch.wrapOn) {
      const bool wrapped = g_batch.step >= 0 ? g_batch.counter >= g_batch.wrapLimit
                                             : g_batch.counter <= g_batch.wrapLimit;
      if (wrapped) g_batch.counter = g_batch.wrapReset;
    }
  } else if (direction == -1) {
    g_batch.counter -= g_batch.step;
  }
  if (g_batch.mode == 1) {
    if (!Ok(RK2PrintText(Device(), text, static_cast<int>(std::strlen(text)), g_batch.position, g_batch.flags)))
      return funcRK200LastError();
    return 1;
  }
  if (g_batch.mode == 2) return PrintRendered(text);
  return 0;
}

void funcRK200EarlyScanPrint() {
  if (g_batch.mode != 0) BatchPrintString(1);
}

namespace {

// The common start of the two batch calls: 1 to go on, else *result holds
// the call's answer.
bool BatchStart(const char* format, int position, int flags, int counterStart, int step, int* result) {
  g_batch.counter = counterStart;
  g_batch.step = step;
  g_batch.position = position;
  g_batch.flags = flags & 0xFF;
  if (format == nullptr || format[0] == '\0') {
    g_batch.mode = 0;
    *result = Ok(RK2PrintText(Device(), "", 0, position, g_batch.flags | 1)) ? 0 : funcRK200LastError();
    return false;
  }
  const int ready = funcGetStatus(Device());
  if (ready < 0) {
    *result = ready;
    return false;
  }
  funcCopyText(g_batch.format, format);
  g_batch.mode = 1;
  return true;
}

}  // namespace

int funcZRNBatchPrint(const char* format, int position, int flags, int counterStart, int step) {
  int result = 0;
  if (!BatchStart(format, position, flags, counterStart, step, &result)) return result;
  return BatchPrintString(1);
}

int funcZRNBatchPrintBMP(const char* format, int position, int flags, int counterStart, int step,
                         int textHeight, int xOffset, int yOffset, int bold, int italic, const char* fontName) {
  funcTrace("ZRNBatchPrintBMP(%s,%d,%d,%d,%d)", format ? format : "(null)", position, flags, counterStart, step);
  funcTraceDetail("TextHeight %d, Off %d,%d, Bold %d, Italic %d, Font %s", textHeight, xOffset, yOffset, bold, italic,
               fontName ? fontName : "(null)");
  int result = 0;
  if (!BatchStart(format, position, flags, counterStart, step, &result)) return result;
  g_batch.textHeight = textHeight;
  g_batch.xOffset = xOffset;
  g_batch.yOffset = yOffset;
  g_batch.bold = bold;
  g_batch.italic = italic;
  if (fontName != nullptr && fontName[0] != '\0') {
    funcCopyText(g_batch.fontName, fontName);
    g_batch.mode = 2;
  }
  return BatchPrintString(1);
}

int funcZRNBatchPrintWrap(int limit, int reset) {
  g_batch.wrapOn = limit != reset;
  g_batch.wrapLimit = limit;
  g_batch.wrapReset = reset;
  return 0;
}

int funcZRNBatchPrintCounter() { return static_cast<int>(g_batch.lastCounter); }

int funcRK200InstallAsciiFont(const char* file) {
  static constexpr const char* kAsciiFont = "\\RK200_IJAsciiFont.bin";
  char target[300];
  const win::UINT n = win::GetWindowsDirectoryA(target, 256);
  if (n == 0 || n >= 256) return kStatusFontOpen;
  std::strcat(target, kAsciiFont);
  if (win::_access(target, 0) == 0) return 0;
  // A name ending in ".bin" is the font itself; any other is its folder.
  const std::size_t len = std::strlen(file);
  const char* e = len >= 4 ? file + len - 4 : nullptr;
  const bool bin = e != nullptr && e[0] == '.' && (e[1] | 0x20) == 'b' && (e[2] | 0x20) == 'i' && (e[3] | 0x20) == 'n';
  char source[600];
  funcCopyText(source, 256, file);
  if (!bin) std::strcat(source, kAsciiFont);
  const int r = funcCopyFile(source, target);
  return r < 0 ? r : 0;
}
