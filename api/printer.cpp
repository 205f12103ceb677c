// The ink-jet printer and sorter calls: their checks and the print-mode
// switch here, the rest in the connected back end; the RK200 family's batch
// printing (ZRNBatchPrint...) in that family's back end.
#include "api/include/quorapi.h"
#include "core/apilog.h"
#include "core/backend.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "devices/rk200/rk200_print.h"

namespace {

// Parameter 33 ("Print BMP file") brought to the kind of print data: off
// for a print string, on for a logo. Answers whether it changed.
bool SwitchPrintMode(int kind) {
  const int wanted = kind == kPrintLogo ? 1 : 0;
  const bool change = funcQUORGetParam(kParamPrintBmp) != wanted;
  if (change) funcQUORSetParam(kParamPrintBmp, wanted);
  return change;
}

}  // namespace

extern "C" int funcRK400SetPrint(int kind, int position, const char* text) {
  funcTrace("funcRK400SetPrint(%d,%d,%s)", kind, position, text ? text : "(null)");
  if (!g_bInitialised) return kStatusQuorNotInitialised;
  // The arguments are checked before anything reaches the device or the
  // print mode: no text is no print data on either family.
  if ((kind != kPrintText && kind != kPrintLogo && kind != kPrintFontText) || text == nullptr)
    return kStatusBadParameter;
  const bool modeChanged = kind != kPrintFontText && SwitchPrintMode(kind);
  const ScannerBackEnd& backEnd = funcBackEnd();
  return backEnd.setPrint != nullptr ? backEnd.setPrint(kind, position, text, modeChanged) : kStatusScannerMissing;
}

extern "C" int funcRK400ClearPrint(int a, int b) {
  funcTrace("funcRK400ClearPrint(%d,%d)", a, b);
  if (!g_bInitialised) return kStatusQuorNotInitialised;
  const ScannerBackEnd& backEnd = funcBackEnd();
  return backEnd.clearPrint != nullptr ? backEnd.clearPrint(a, b) : kStatusScannerMissing;
}

extern "C" int funcRK400SetLoadFont(int a, int b, const char* file) {
  funcTrace("funcRK400SetLoadFont(%d,%d,%s)", a, b, file ? file : "(null)");
  if (!g_bInitialised) return kStatusQuorNotInitialised;
  if (file == nullptr || file[0] == '\0') return 1;
  const ScannerBackEnd& backEnd = funcBackEnd();
  return backEnd.setLoadFont != nullptr ? backEnd.setLoadFont(file) : kStatusScannerMissing;
}

extern "C" int funcRK400SetSorter(int algorithm, const char* string1, const char* string2) {
  funcTrace("funcRK400SetSorter(%d,%s,%s)", algorithm, string1 ? string1 : "(null)", string2 ? string2 : "(null)");
  if (!g_bInitialised) return kStatusQuorNotInitialised;
  if (algorithm < kSorterAlgorithmFirst || algorithm > kSorterAlgorithmLast) return kStatusBadParameter;
  const ScannerBackEnd& backEnd = funcBackEnd();
  return backEnd.setSorter != nullptr ? backEnd.setSorter(algorithm, string1, string2) : kStatusScannerMissing;
}

extern "C" int ZRNBatchPrint(const char* format, int position, int flags, int counterStart, int step) {
  return funcZRNBatchPrint(format, position, flags, counterStart, step);
}

extern "C" int ZRNBatchPrintBMP(const char* format, int position, int flags, int counterStart, int step, int textHeight,
                                int xOffset, int yOffset, int bold, int italic, const char* fontName) {
  return funcZRNBatchPrintBMP(format, position, flags, counterStart, step, textHeight, xOffset, yOffset, bold, italic,
                              fontName);
}

extern "C" int ZRNBatchPrintWrap(int limit, int reset) {
  return funcZRNBatchPrintWrap(limit, reset);
}

extern "C" int ZRNBatchPrintCounter() {
  return funcZRNBatchPrintCounter();
}
