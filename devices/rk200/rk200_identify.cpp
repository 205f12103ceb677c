// RK200-family identification: the identification texts the device
// library hands out, matched against the known models.
#include "devices/rk200/rk200_identify.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/apilog.h"
#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/scanner_models.h"
#include "core/scanner_texts.h"
#include "core/state.h"
#include "core/text_copy.h"
#include "devices/rk200/rk200_bits.h"
#include "devices/rk200/rk200_session.h"
#include "platform/devices/zo2viv/zo2viv.h"
#include "platform/profile.h"

namespace {

// Reads the device's identification strings, splits them and finds the model by looking for vendor
// and product in a table. The type query only reports what it finds, while the serial number query
// also stores the model, loads its settings from the ini file and derives the speed grade, which
// the rest of the back end then works with. Each query reads the strings from the device again.
// The first-time settings depend on the global model still having its load value, so that test
// must come before the model is stored.
constexpr std::size_t kIdentBuffer = 256;
constexpr int kIdentStrings = 7;
// Positions in the list of strings; position 2 is read but has no name here.
enum { kVendor = 0, kProduct = 1, kRelease = 3, kSerial = 4, kCounterA = 5, kCounterB = 6 };

// The identification texts: at most seven NUL-terminated strings within
// the 256 bytes the device filled; a string the buffer does not hold is
// empty.
struct Identification {
  // The extra byte holds a terminator even when the device fills all 256 bytes, which keeps the
  // strlen calls inside the buffer.
  char bytes[kIdentBuffer + 1];
  // These point into bytes of the same object, so they are valid only as long as it lives, and a
  // copied Identification would still point into the original.
  const char* text[kIdentStrings];
};

bool ReadIdentification(Identification* id) {
  // Zeroed first, so strings the device does not fill come out empty.
  std::memset(id->bytes, 0, sizeof id->bytes);
  const win::BOOL ok =
      RK2GetIdentification(funcRK200Session().dwDeviceID, id->bytes, kIdentBuffer);
  id->bytes[kIdentBuffer] = '\0';
  std::size_t pos = 0;
  for (int i = 0; i < kIdentStrings; ++i) {
    if (pos >= kIdentBuffer) {
      id->text[i] = "";
      continue;
    }
    id->text[i] = id->bytes + pos;
    // Steps over the string and its terminator. For "AB", NUL, "C", NUL the texts start at 0 and
    // 3, and the next one is looked for at 5.
    pos += std::strlen(id->bytes + pos) + 1;
  }
  return (ok & 0xFF) != 0;
}

void Empty(char* s) {
  if (s != nullptr) s[0] = '\0';
}

// The family's models by their identification texts, in the order they
// are tested: the first text is looked for in the vendor, the second in the
// product.
struct ModelTexts {
  const char* vendor;
  const char* product;
  int model;
};
// Both texts of a row must be found, and the first such row wins, so a new row that overlaps an
// existing one has to be placed with care. Several rows may name the same model.
constexpr ModelTexts kModelTexts[] = {
    {"PVN SpA ", "Scanner RK200", kModelRK200},
    {"ZRN Corp.", "Vantor Scanner LQ 30", kModelZE30},
    {"MRV srl ", "Scanner Rk200", kModelRK200},
    {"ZRN", "Vantor Scanner Rk205", kModelRK205},
    {"MRV srl", "Vantor Scanner Rk220", kModelRK220},
    {"ZRN", "Vantor Scanner Rk220", kModelRK220},
    {"ZRN Corporation", "Vantor Scanner Rk230", kModelRK230},
    {"ZRN Corporation", "Vantor Scanner Rk240", kModelRK240},
    {"ZRN Corporation", "Vantor Scanner Rk440", kModelRK440},
};

// The model the texts name, or -5 for none.
int ModelOf(const char* vendor, const char* product) {
  for (const ModelTexts& m : kModelTexts)
    if (funcRK200TextContains(vendor, m.vendor) != 0 && funcRK200TextContains(product, m.product) != 0)
      return m.model;
  // Negative, which is what the callers test for.
  return kTypeUnknownModel;
}

int Decimal(const char* text) {
  // Text without leading digits gives 0, and values out of range are clamped: "3000000000" becomes
  // 2147483647.
  const long v = std::strtol(text, nullptr, 10);
  if (v > 0x7FFFFFFFL) return 0x7FFFFFFF;
  if (v < -0x7FFFFFFFL) return -0x7FFFFFFF;
  return static_cast<int>(v);
}

// "Acq: Doc.thickness", else "Devices: Double feed detect", as 16 bits.
int DoubleFeedSetting() {
  const char* ini = funcGetIniPath();
  // 65535 stands for a missing key and leads to the second one, whose default is 1. Only the low
  // 16 bits count, so a stored 65538 gives 2.
  int v = static_cast<int>(win::GetPrivateProfileIntA("ACQ. SETUP", "Acq: Doc.thickness", 65535, ini));
  if ((v & 0xFFFF) == 65535)
    v = static_cast<int>(win::GetPrivateProfileIntA("ACQ. SETUP", "Devices: Double feed detect", 1, ini));
  return v & 0xFFFF;
}

void ClearFirmwareFile() { funcQUORSetParamString(kParamFirmwareFile, ""); }

// The speed grade of models 230 and 440 from the serial number.
void SpeedFromSerial(const char* serial) {
  const std::size_t len = std::strlen(serial);
  // A serial number too short for a character gives NUL, which is not '0', so fewer than five
  // characters fall into the 100 grade below.
  const char fifth = len > 4 ? serial[4] : '\0';
  const char sixth = len > 5 ? serial[5] : '\0';
  const int configured = funcGetParam(kParamSpeed);
  int speed = 0, full = 0;
  // Fifth character '2' fixes the speed at 35. '0' followed by anything but '0' gives 65, and the
  // rest gives 100. The configured speed can only lower the grade: "123405" gives 65 and stays
  // there with 100 configured, but drops to 35 with 35 configured.
  if (fifth == '2') {
    speed = 35;
  } else if (fifth != '0' || sixth == '0') {
    speed = 100;
    full = 1;
    if (configured == 65) {
      speed = 65;
      full = 0;
    } else if (configured == 35) {
      speed = 35;
      full = 0;
    }
  } else {
    speed = 65;
    if (configured == 35) speed = 35;
  }
  g_iSpeedSetting = speed;
  g_iFullSpeed = full;
  // cbStatusChange issues early scans only while this is set, so a speed below 100 also turns them
  // off.
  funcRK200Session().iFastFeed = full;
  funcQUORSetParam(kParamSpeed, speed);
  funcTrace("iRK230Fast = %d, pcSerialNumber = %s", full, serial);
}

}  // namespace

int funcRK200TextContains(const char* text, const char* pattern) {
  return funcTextContains(text, pattern);
}

int RK200GetScannerType(int* model, int* family) {
  funcTrace("RK200GetScannerType");
  // Set before the device is read, so a failed read leaves both outputs at -5 as well.
  if (model != nullptr) *model = kTypeUnknownModel;
  if (family != nullptr) *family = kTypeUnknownModel;
  Identification id;
  if (!ReadIdentification(&id)) return funcRK200LastError();
  const char* v = id.text[kVendor];
  const char* p = id.text[kProduct];
  const int found = ModelOf(v, p);
  if (found < 0) {
    funcTraceDetail("%s", v);
    funcTraceDetail("%s", p);
    return kTypeUnknownModel;
  }
  // The ZE30 is a family of its own.
  if (model != nullptr) *model = found;
  if (family != nullptr) *family = found == kModelZE30 ? kTypeZE30 : kTypeRK200;
  return found;
}

int RK200GetScannerSerialNumber(char* serial, int* counterA, int* counterB) {
  funcTrace("RK200GetScannerSerialNumber");
  Identification id;
  if (!ReadIdentification(&id)) {
    Empty(serial);
    return funcRK200LastError();
  }
  // Reached only after a good read; a failed one leaves the previously identified type untouched.
  g_iIdentifiedScannerType = kTypeUnknownModel;
  const char* v = id.text[kVendor];
  const char* p = id.text[kProduct];
  const int found = ModelOf(v, p);
  // The settings of the first identification, while the model is still
  // the one at load.
  const bool first = g_iScannerModel == kModelRK200;
  // Once another model has been stored, later calls skip these settings, so values changed since
  // then are not overwritten from the ini file.
  switch (found) {
    case kModelZE30:
      if (first) ClearFirmwareFile();
      break;
    case kModelRK220:
      if (first) {
        ClearFirmwareFile();
        funcSetParam(kParamDoubleFeed, DoubleFeedSetting());
      }
      break;
    case kModelRK230:
    case kModelRK240:
    case kModelRK440:
      if (first) {
        ClearFirmwareFile();
        funcSetParam(kParamScanBatch, static_cast<int>(
                              win::GetPrivateProfileIntA("ACQ. SETUP", "SCANBATCH Enable", 0, funcGetIniPath())));
        funcSetParam(kParamDoubleFeed, DoubleFeedSetting());
      }
      break;
    default:
      break;
  }
  // Unknown texts leave g_iScannerModel as it was; only the identified type becomes -5.
  if (found < 0) {
    funcTrace("%s", v);
    funcTrace("%s", p);
  } else {
    g_iScannerModel = found;
    // The ZE30 is stored as RK200 here too, unlike the family that RK200GetScannerType reports.
    g_iIdentifiedScannerType = kTypeRK200;
  }
  // An RK230 whose option word has bit 0 is an RK215.
  if (found == kModelRK230) {
    win::DWORD options = 0;
    // If the option word can't be read, the model stays RK230.
    if ((RK2GetOptions(funcRK200Session().dwDeviceID, &options) & 0xFF) != 0 && (options & kRK200OptionRK215)) {
      // Must come before the speed test below, which an RK215 therefore skips. It also undoes the
      // batch setting read from the ini file above.
      g_iScannerModel = kModelRK215;
      funcSetParam(kParamScanBatch, 0);
      funcTrace("RK215");
    }
  }

  const char* sn = id.text[kSerial];
  funcCopyText(serial, kSerialBuffer, sn);
  if (g_iScannerModel == kModelRK230 || g_iScannerModel == kModelRK440) SpeedFromSerial(sn);
  funcTrace("%s", sn);
  if (counterA != nullptr) *counterA = Decimal(id.text[kCounterA]);
  if (counterB != nullptr) *counterB = Decimal(id.text[kCounterB]);
  // Published last, so the parameter carries the RK215 correction.
  funcQUORSetParam(kParamScannerModel, g_iScannerModel);
  return g_iIdentifiedScannerType;
}

int RK200GetScannerInfo(unsigned char* adapter, unsigned char* target, char* vendor, char* product,
                        char* release, int showBox) {
  funcTrace("RK200GetScannerInfo");
  // Only the low byte is used: a stored 259 is reported as 3.
  const int a = funcGetParam(kParamAdapterId) & 0xFF;
  const int t = funcGetParam(kParamTargetId) & 0xFF;
  if (adapter != nullptr) *adapter = static_cast<unsigned char>(a);
  if (target != nullptr) *target = static_cast<unsigned char>(t);
  Identification id;
  // Adapter and target have already been handed out at this point; only the three texts are
  // emptied.
  if (!ReadIdentification(&id)) {
    Empty(vendor);
    Empty(product);
    Empty(release);
    return funcRK200LastError();
  }
  funcCopyText(vendor, kScannerTextBuffer, id.text[kVendor]);
  funcCopyText(product, kScannerTextBuffer, id.text[kProduct]);
  funcCopyText(release, kScannerTextBuffer, id.text[kRelease]);
  if (showBox != 0) {
    // The box gets its own copies taken from the identification, so it does not depend on the
    // caller's buffers.
    char v[kScannerTextBuffer], p[kScannerTextBuffer], r[kScannerTextBuffer];
    funcCopyText(v, sizeof v, id.text[kVendor]);
    funcCopyText(p, sizeof p, id.text[kProduct]);
    funcCopyText(r, sizeof r, id.text[kRelease]);
    funcShowScannerInfoBox(a, t, v, p, r);
  }
  return kTypeRK200;
}
