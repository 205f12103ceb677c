// The parameter calls: the setter's per-model rules in the caller's terms,
// the ids that act at once, and the read-back mapping.
#include "core/param_calls.h"

#include <cstring>

#include "core/apilog.h"
#include "core/backend.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "core/text_copy.h"

namespace {

// Stored resolution code for the caller's code 0 to 4.
constexpr int kResolutionToStored[5] = {0, 2, 3, 3, 4};
// Caller's code for the stored code 0 to 4.
constexpr int kResolutionFromStored[5] = {0, 3, 1, 3, 4};

void SetMICRMethod(const char* method) {
  if (ParamStringRow* row = funcFindParamStringRow(kParamMicrMethod)) funcCopyText(row->value, method);
}

bool MICRMethodIsMRV() {
  const ParamStringRow* row = funcFindParamStringRow(kParamMicrMethod);
  return row != nullptr && std::strncmp(row->value, kMicrMethodMRV, 3) == 0;
}

// "MICR Method" follows the font: YD needs an E13B or automatic font, and
// a scanner that delivers the raw waveform.
void FollowFont(int value) {
  const char* next = nullptr;
  if (funcMICRMethodIsYD() && value == 0) {
    next = kMicrMethodMRV;
  } else if (MICRMethodIsMRV() && (value == 1 || value == 2) && funcScannerHas(kTraitRawWaveform)) {
    next = kMicrMethodYD;
  }
  if (next == nullptr) return;
  SetMICRMethod(next);
  const ScannerBackEnd& backEnd = funcBackEnd();
  if (backEnd.micrMethodChanged != nullptr) backEnd.micrMethodChanged();
}

}  // namespace

int funcQUORSetParam(int id, int value) {
  if (id == kParamLogLevel) funcSetLogLevel(value);   // this very call is logged by the new level
  funcTrace("QUORSetParam(%d,%d)", id, value);
  if (g_iScannerType <= 0) return kStatusScannerMissing;
  if (id == kParamDisableScanning && value > 0) {
    const ScannerBackEnd& backEnd = funcBackEnd();
    return backEnd.disableScanning != nullptr ? backEnd.disableScanning() : 1;
  }

  if (value == funcQUORGetParam(id)) return value;

  switch (id) {
    case kParamResolution:
      if (value < 0 || value > 4) return kStatusBadParameter;
      value = kResolutionToStored[value];
      break;
    case kParamBlackWhite:   // the caller's gray flag is stored as the black-and-white flag
      value = value == 0 ? 1 : 0;
      break;
    case kParamDoubleFeed:
    case kParamDoubleFeedAlias:
      id = kParamDoubleFeed;
      if (value == 2 && !funcScannerHas(kTraitDoubleFeedReview)) value = 1;
      if (funcScannerHas(kTraitNoDoubleFeedDetection)) value = 0;
      break;
    case kParamFrontColor:
    case kParamRearColor:
      if (value == 2 && !funcScannerHas(kTraitSecondColourSetting)) value = 1;
      break;
    case kParamGray256:
      if (funcScannerHas(kTraitOnly256Grays)) value = 1;
      break;
    case kParamFrontThreshold:
    case kParamRearThreshold:
      value = ~value & 0xF;
      break;
    case kParamScanBatch:
      if (!funcScannerHas(kTraitBatchScanning)) return 0;
      if (value == 1) {
        if (g_iSpeedSetting == 35)
          value = 0;
        else
          funcSetParam(kParamEnableScan, 0);
      }
      break;
    case kParamSpeed:
      if (value == 35) funcSetParam(kParamScanBatch, 0);
      break;
    case kParamSorter:
      if (!funcScannerHas(kTraitSorter)) value = 0;
      break;
    default:
      break;
  }

  if (id == kParamMicrFont) FollowFont(value);
  return funcSetParam(id, value);
}

int funcQUORGetParam(int id) {
  if (g_iScannerType <= 0) return kStatusScannerMissing;
  // The document status is the connected family's check; a family that
  // has none does not support it (the id itself is known).
  if (id == kParamDocumentStatus)
    return funcBackEnd().documentStatus != nullptr ? funcBackEnd().documentStatus() : kStatusUnsupported;
  if (id == kParamLogMessages) return funcLogToFile();

  if (!funcIsParam(id)) return kStatusBadParameter;
  int value = funcGetParam(id);
  switch (id) {
    case kParamBlackWhite:
      return value == 0 ? 1 : 0;
    case kParamResolution:
      return (value >= 0 && value <= 4) ? kResolutionFromStored[value] : value;
    case kParamFrontThreshold:
    case kParamRearThreshold:
      return ~value & 0xF;
    default:
      return value;
  }
}

int funcQUORSetParamString(int id, const char* text) {
  funcTrace("QUORSetParamString(%d,%s)", id, text ? text : "(null)");
  return funcSetParamString(id, text);
}

const char* funcQUORGetParamString(int id) {
  funcTrace("QUORGetParamString(%d)", id);
  return funcGetParamString(id);
}

int funcSetParamChecked(int id, int value) {
  if (g_iScannerType <= 0) return kStatusScannerMissing;
  return funcQUORSetParam(id, value);
}

bool funcBringParam(int id, int wanted, int* result) {
  if (funcQUORGetParam(id) == wanted) return false;
  *result = funcSetParamChecked(id, wanted);
  return true;
}

int funcSetSorterParams(int algorithm, const char* string1, const char* string2) {
  if (algorithm < kSorterAlgorithmFirst || algorithm > kSorterAlgorithmLast) return kStatusBadParameter;
  int r = funcQUORSetParam(kParamSorterAlgorithm, algorithm);
  if (r < 0) return r;
  if (string1 != nullptr) {
    r = funcQUORSetParamString(kParamSorterString1, string1);
    if (r < 0) return r;
  }
  if (string2 != nullptr) {
    r = funcQUORSetParamString(kParamSorterString2, string2);
    if (r < 0) return r;
  }
  return r;
}
