// RK400-family ink-jet printing. The print data is kept here and reaches
// the device before the next document (see funcRK400ScanReadInit).
#include "devices/rk400/rk400_print.h"

#include <cstdlib>
#include <cstring>

#include "core/apilog.h"
#include "core/backend.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/scanner_models.h"
#include "core/state.h"
#include "core/status.h"
#include "core/status_codes.h"
#include "core/text_copy.h"
#include "devices/rk400/rk400_config.h"
#include "devices/rk400/rk4dll.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

constexpr int kLogoBytes = 64000;

InkJetPrintData g_ij;

// Sends the logo file's first 64000 bytes to the device.
int SendLogo(const char* file) {
  auto* buffer = static_cast<std::uint8_t*>(std::malloc(kLogoBytes));
  if (buffer == nullptr) return kStatusNoMemory;
  const int fd = win::_open(file, win::oRdOnly | win::oBinary);
  if (fd < 0) {
    std::free(buffer);
    return kStatusBmpOpen;
  }
  const int n = win::_read(fd, buffer, kLogoBytes);
  win::_close(fd);
  int result = 0;
  if (n <= 0) {
    result = kStatusBmpOpen;
  } else if (const int r = RKUpdPrtBitmap(0, buffer); r != 0) {
    result = funcConvertStatus(r);
  }
  std::free(buffer);
  return result;
}

}  // namespace

InkJetPrintData& funcInkJetPrintData() { return g_ij; }
void funcResetInkJetPrint() { g_ij = InkJetPrintData{}; }
bool funcRK400PrintPending() { return g_ij.printPending != 0; }
void funcRK400ClearPrintPending() { g_ij.printPending = 0; }

int funcRK400PreparePrinter() {
  const bool due = g_ij.printPending != 0 || funcQUORGetParam(kParamBmpLoadOnce) == 0;
  if (g_ij.fontTextPending != 0 && due) {
    const int r = funcRK400StringIJ(g_ij.fontTextPosition, g_ij.fontText, 0);
    if (r < 0) return r;
    g_ij.fontTextPending = 0;
  }
  if (due) {
    int r = 0;
    if (funcQUORGetParam(kParamPrintBmp) == 0 && g_ij.printText[0] != 0)
      r = funcRK400PrintString(g_ij.printTextPosition, g_ij.printText);
    g_ij.printPending = 0;
    if (r < 0) return r;
  }
  return 0;
}

int funcRK400PrintString(int position, const std::uint16_t* text) {
  if (text == nullptr || text[0] == 0) return 1;
  const int r = RKUpdPrtString(static_cast<std::int16_t>(position), text);
  return r != 0 ? funcConvertStatus(r) : 0;
}

int funcRK400StringIJ(int position, const char* text, int flag) {
  if (!g_ij.printerFontLoaded) return (text == nullptr || text[0] == '\0') ? 1 : kStatusFontRead;
  const int r = RKStringIJ(static_cast<std::int16_t>(position), text ? text : "",
                           static_cast<std::int16_t>(text ? std::strlen(text) : 0), static_cast<std::uint8_t>(flag));
  return r != 0 ? funcConvertStatus(r) : 0;
}

int funcRK400SetPrintData(int kind, int position, const char* text, bool modeChanged) {
  int status = 0;
  switch (kind) {
    case kPrintText: {
      if (text == nullptr) return kStatusBadParameter;
      status = 1;
      g_ij.printPending = 1;
      std::size_t i = 0;
      for (; i < 255 && text[i] != '\0'; ++i)
        g_ij.printText[i] = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(text[i])));
      g_ij.printText[i] = 0;
      g_ij.printTextPosition = position;
      break;
    }
    case kPrintLogo: {
      if (text == nullptr) return kStatusBadParameter;
      const bool reload = g_bConfigReloadPending;
      const int wasPending = g_ij.printPending;
      funcQUORSetParam(kParamPrintPos, position);
      if (int r = funcQUORSetParamString(kParamLogoFile, text); r != 0) return r;
      if (int r = funcQUORSetParamString(kParamLogo12File, text); r != 0) return r;
      g_bConfigReloadPending = reload;
      funcCopyText(g_szInkJetLogoFile, text);
      if (modeChanged || wasPending != 0) g_ij.printPending = 1;
      status = SendLogo(g_szInkJetLogoFile);
      if (status < 0) return status;
      break;
    }
    case kPrintFontText:
      if (g_iScannerType == kTypeRK314 || g_iScannerType == kTypeRK300) return 1;
      if (text == nullptr) return kStatusBadParameter;
      status = 1;
      g_ij.fontTextPending = 1;
      g_ij.fontTextPosition = position;
      funcCopyText(g_ij.fontText, text);
      break;
    default: return kStatusBadParameter;
  }
  if (status >= 0 && modeChanged) {
    const int r = funcRK400LoadConfig(nullptr, nullptr);
    return r != 0 ? r : 0;
  }
  return status;
}

int funcRK400ClearPrint(int a, int b) { return RKClearPrintArea(a, b); }

int funcRK400SetLoadFont(const char* file) {
  if (int r = funcQUORSetParamString(kParamFontFile, file); r != 0) return r;
  if (int r = funcQUORSetParamString(kParamFont12File, file); r != 0) return r;
  const int r = RKSetConfig(1);
  return r != 0 ? funcConvertStatus(r) : 0;
}

int funcRK400LoadPrinterFont(const char* file) {
  // The RK200 family's ASCII font is installed by its own back end; the
  // 300 and 314 heads keep the font they have.
  const int type = funcIdentifiedScannerType();
  if (type == kTypeRK200 || type == kTypeRK220 || type == kTypeRK300 || type == kTypeRK314) return 1;
  g_ij.printerFontLoaded = false;
  if (file == nullptr || file[0] == '\0') return 1;
  const int fd = win::_open(file, win::oRdOnly | win::oBinary);
  if (fd < 0) return kStatusFontOpen;
  const long length = win::_filelength(fd);
  win::HGLOBAL block = length >= 0 ? win::GlobalAlloc(win::GMEM_FIXED, static_cast<std::size_t>(length) + 32) : nullptr;
  int result = kStatusFontRead;
  if (block != nullptr) {
    const int n = win::_read(fd, block, static_cast<unsigned>(length));
    if (n == length) {
      const int r = RKDwlPrinterFont(block);
      result = r != 0 ? funcConvertStatus(r) : 1;
      g_ij.printerFontLoaded = r == 0;
    }
  }
  win::_close(fd);
  if (block != nullptr) win::GlobalFree(block);
  return result;
}
