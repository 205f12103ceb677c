// RK400-family identification: the SCSI inquiry texts matched against the
// known scanners, the serial number and the scanner information.
#include "devices/rk400/rk400_identify.h"

#include <cstdio>
#include <cstring>

#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/scanner_models.h"
#include "core/scanner_texts.h"
#include "core/state.h"
#include "core/status_codes.h"
#include "core/text_copy.h"
#include "devices/rk400/rk4dll.h"
#include "platform/system.h"

namespace {

void Empty(char* s) {
  if (s != nullptr) s[0] = '\0';
}

void ShowAddressBox(const char* format, int adapter, int target) {
  char text[160];
  std::snprintf(text, sizeof text, format, adapter, target);
  win::MessageBoxA(nullptr, text, "SCSI Information", win::MB_OK);
}

void LogInquiry(const char* vendor, const char* product) {
  if (funcLogLevel() == 0) return;
  funcApiLog("funcGetScannerType");
  funcApiLog("Vendor:");
  funcApiLog(vendor);
  funcApiLog("Product:");
  funcApiLog(product);
}

}  // namespace

int funcGetScannerType(const ScsiInquiryRecord* record) {
  if (record == nullptr) return kStatusScannerMissing;
  // Each text is bounded by its 32 bytes, terminated or not.
  char v[sizeof record->vendor + 1], p[sizeof record->product + 1];
  funcCopyText(v, record->vendor);
  funcCopyText(p, record->product);
  LogInquiry(v, p);

  int result = kStatusScannerMissing, identified = kStatusScannerMissing;
  auto both = [&](int r, int i) {
    result = r;
    identified = i;
  };
  auto pair = [&](const char* vv, const char* pp) {
    return funcTextContains(v, vv) != 0 && funcTextContains(p, pp) != 0;
  };
  if (pair("QUOR SpA", "Scanner Q1000")) {
    both(2, 2);
  } else if (pair("QEV SpA ", "Scanner Q1500")) {
    both(3, 3);
  } else if (pair("ZRN Corp.", "Vantor Scanner LQ 30")) {
    both(30, 30);
  } else if (pair("PVN SpA ", "Scanner RK400") || pair("MRV srl ", "Scanner RK400")) {
    both(400, 400);
  } else if (pair("PVN SpA ", "Scanner RK200") || pair("MRV srl ", "Scanner Rk200") ||
             pair("ZRN", "Vantor Scanner Rk205")) {
    both(200, 200);
  } else if (pair("ZRN Corporation", "Vantor Scanner Rk230")) {
    both(200, 230);
  } else if (pair("ZRN Corporation", "Vantor Scanner Rk440")) {
    both(200, 440);
  } else if (pair("PVN SpA ", "Scanner RK410")) {
    both(400, 300);
  } else if (pair("PVN SpA ", "Scanner RK300") || pair("PVN SpA ", "RK300/350/400ES") ||
             pair("ZRN", "RK300/350/400ES")) {
    if (RKGetParam(0) == 1)
      both(314, 314);
    else
      both(400, 300);
  } else {
    return kStatusScannerMissing;
  }
  g_iIdentifiedScannerType = identified;
  LogInquiry(v, p);
  return result;
}

int funcGetSCSIInfo(int adapter, int target) {
  funcTrace("%s", "funcGetSCSIInfo");
  ScsiInquiryRecord record{};
  record.adapter = static_cast<std::uint8_t>(adapter);
  record.target = static_cast<std::uint8_t>(target);
  if (RKScsiIdGetInfo(&record) < 0) return kStatusNotInitialised;
  const int type = funcGetScannerType(&record);
  return type < 0 ? kStatusScannerMissing : type;
}

int funcQUORSetAdapterTarget(const char*, int adapter, int target) {
  const int a = funcSetParam(kParamAdapterId, adapter & 0xFF);
  const int t = funcSetParam(kParamTargetId, target & 0xFF);
  return (a != 0 || t != 0) ? kStatusInvalid : 0;
}

int funcRK400FindScanner(const char* iniPath, const char* dllDir, int adapters, int* adapter, int* target) {
  const int loaded = funcLoadRK4DLL(dllDir);
  funcTraceDetail("After funcLoadRK4DLL");
  if (loaded != 1) return kStatusScannerMissing;

  int type = funcGetSCSIInfo(*adapter, *target);
  funcTraceDetail("After funcGetSCSIInfo %d", type);
  if (type <= 0) {
    funcTraceDetail("UnknownScanner Type");
    bool found = false;
    for (int a = 0; a < adapters && !found; ++a) {
      for (int t = 0; t < 8 && !found; ++t) {
        type = funcGetSCSIInfo(a, t);
        funcTraceDetail("funcGetSCSIInfo(%d,%d) => %d", a, t, type);
        // An RK400-family scanner ends the probing; a Q1000 or Q1500
        // keeps its address while the probing goes on.
        if (funcIsRK400Type(type)) found = true;
        if (found || type == kTypeQ1500 || type == kTypeQ1000) {
          *adapter = a;
          *target = t;
        }
      }
    }
  }
  funcTraceDetail("Before funcQUORSetAdapterTarget");
  funcQUORSetAdapterTarget(iniPath, *adapter, *target);
  type = funcGetSCSIInfo(*adapter, *target);
  funcTraceDetail("After funcGetSCSIInfo");
  return type;
}

int funcGetScannerSerialNumber(char* serial) {
  funcTrace("%s", "funcGetScannerSerialNumber");
  char sn[kSerialBuffer + 64] = {};
  const int r = RKReadSN(sn);
  sn[sizeof sn - 1] = '\0';
  if (r != 0) {
    Empty(serial);
    return kStatusUnsupported;
  }
  funcCopyText(serial, kSerialBuffer, sn);
  return 0;
}

int funcRK400GetScannerInfo(unsigned char* adapter, unsigned char* target, char* vendor, char* product,
                            char* release, int showBox) {
  if (g_iScannerType <= 0) return kStatusScannerMissing;
  const int a = funcGetParam(kParamAdapterId) & 0xFF;
  const int t = funcGetParam(kParamTargetId) & 0xFF;
  if (adapter != nullptr) *adapter = static_cast<unsigned char>(a);
  if (target != nullptr) *target = static_cast<unsigned char>(t);
  ScsiInquiryRecord record{};
  record.adapter = static_cast<std::uint8_t>(a);
  record.target = static_cast<std::uint8_t>(t);
  if (RKScsiIdGetInfo(&record) != 0) {
    Empty(vendor);
    Empty(product);
    Empty(release);
    if (showBox != 0) ShowAddressBox("Unable to initialize Scanner\n at Adapter = %d, Target = %d", a, t);
    return kStatusNotInitialised;
  }
  const int type = funcGetScannerType(&record);
  if (type < 0) {
    Empty(vendor);
    Empty(product);
    Empty(release);
    if (showBox != 0) ShowAddressBox("Unable to find Scanner\n at Adapter = %d, Target = %d", a, t);
    return kStatusScannerMissing;
  }
  // The vendor's first 8 characters, the product's 16, the release's 6.
  char v[9], p[17], r[7];
  funcCopyText(v, record.vendor);
  funcCopyText(p, record.product);
  funcCopyText(r, record.release);
  funcCopyText(vendor, sizeof v, v);
  funcCopyText(product, sizeof p, p);
  funcCopyText(release, sizeof r, r);
  if (showBox != 0) funcShowScannerInfoBox(record.adapter, record.target, v, p, r);
  return type;
}
