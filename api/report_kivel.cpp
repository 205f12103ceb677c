// Reporting the scanner, its documents and its failures: the records of
// the info file and the section, key and value triples of the monitoring
// library.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "api/include/quorapi.h"
#include "api/report.h"
#include "core/apilog.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/status.h"
#include "core/status_codes.h"
#include "core/version.h"
#include "devices/kivel/kivel_binding.h"
#include "platform/clock.h"

namespace {

// Room for the identification's texts: 255 characters and a NUL.
constexpr unsigned kIdentityText = 256;

bool g_loaded = false;   // the monitoring library was started

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buf[256];
  std::va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return n < 0 ? std::string() : std::string(buf);
}

void Log(const std::string& text) {
  funcTrace("%s", text.c_str());
}

bool ReportToFile() { return funcGetParam(kParamRemoteMonitorLog) != 0; }

struct Identity {
  char serial[kIdentityText] = {};
  int first = 0, second = 0;
  char vendor[kIdentityText] = {}, product[kIdentityText] = {}, release[kIdentityText] = {};
};

void ReadIdentity(Identity& id) {
  id = Identity{};
  QUORGetScannerSerialNumber(id.serial, &id.first, &id.second);
  unsigned char adapter = 0, target = 0;
  QUORGetScannerInfo(&adapter, &target, id.vendor, id.product, id.release, 0);
  for (char* t : {id.serial, id.vendor, id.product, id.release}) t[kIdentityText - 1] = '\0';
}

void WriteData(const char* section, const char* key, const std::string& value) {
  funcKivelWriteData(section, key, value.c_str());
}

// A code line and its confidence digits, up to the shorter of the two.
struct Confident {
  std::string text, digits;
  Confident(const char* t, const char* d) {
    text = t ? t : "";
    digits = d ? d : "";
    const std::size_t n = std::min(text.size(), digits.size());
    text.resize(n);
    digits.resize(n);
  }
};

int Count(const char* s, char c) {
  return s ? static_cast<int>(std::count(s, s + std::strlen(s), c)) : 0;
}
int NonBlank(const char* s) { return s ? static_cast<int>(std::strlen(s)) - Count(s, ' ') : 0; }

std::string ErrorRecord(int status, const char* codeLine) {
  const long long code = -static_cast<long long>(status);
  if (status != kStatusDoubleFeed) return Format("E%lld|", code);
  if (funcGetParam(kParamDoubleFeed) <= 1) return Format("E%lld.1|", code);
  int kind;
  if (!codeLine || Count(codeLine, '@') >= 2)
    kind = 2;
  else if (Count(codeLine, ':') >= 3 || Count(codeLine, ';') >= 3)
    kind = 3;
  else
    kind = 4;
  return Format("E%lld.%d|", code, kind);
}

}  // namespace

void funcLogWriteData(const char* a, const char* b, const char* c) {
  funcApiLogf("Data %s--%s--%s", a ? a : "", b ? b : "", c ? c : "");
}

int KivelInit() {
  g_loaded = false;
  Identity id;
  if (ReportToFile()) {
    const std::tm t = plat::LocalTimeNow();
    ReadIdentity(id);
    char line[700];
    std::snprintf(line, sizeof line, "I%s|%04d|%02d|%02d|%02d|%02d|%02d|%d|%d|%d|%s|%d|", id.serial,
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, funcGetParam(kParamScannerModel),
                  kApiVersion, funcGetZO2VivVersion(), id.release, id.first);
    funcWriteInfoFile(line);
  }
  if (funcGetParam(kParamKivelEnable) == 0) return 1;

  const char* path = funcGetParamString(kParamKivelPath);
  if (path && *path) {
    Log(path);
  } else {
    path = nullptr;
    Log("KivelLoad(NULL)");
  }
  if (KivelLoad(path) != 0) {
    Log("KivelLoad FAILED");
    return 2;
  }
  g_loaded = true;
  ReadIdentity(id);
  funcKivelInitialize(id.vendor, "Vantor Scanner", Format("Rk%d", funcGetParam(kParamScannerModel)).c_str());
  funcKivelSetSerialNumber(id.serial);
  WriteData("WorkstationID", "ScannerFirmwareVersion", id.release);
  WriteData("WorkstationID", "ScannerAPIVersion", Format("%d", kApiVersion));
  WriteData("WorkstationID", "LifetimeDocumentCount", Format("%d", id.first));
  WriteData("WorkstationID", "SecondaryApiVersion", Format("%d", funcGetZO2VivVersion()));
  Log("Kivel initialized");
  return 0;
}

int KivelExit() {
  Log("KivelExit");
  if (g_loaded) {
    funcKivelShutDown();
    g_loaded = false;
  }
  if (ReportToFile()) funcWriteInfoFile("EXIT");
  Log("KivelExit Done");
  return 0;
}

int KivelReportError(int status, const char* codeLine) {
  if (status == kStatusFeederEmpty) return 0;
  const StatusTextRow* row = funcFindStatusRow(status);
  funcTraceDetail("Kivel Error (%d) => %s", status, row ? row->text : "");
  if (ReportToFile()) funcWriteInfoFile(ErrorRecord(status, codeLine).c_str());
  if (g_loaded) {
    funcKivelBeginDocument();
    WriteData("Exception", "BeginException", "");
    WriteData("Exception", "Severity", Format("%d", row ? row->severity : 10));
    WriteData("Exception", "Class", "0");
    WriteData("Exception", "APIError", Format("%d", status));
    WriteData("Exception", "APIText", row ? row->text : "Unknown Error");
    WriteData("Exception", "EndException", "");
    funcKivelEndDocument();
  }
  return 0;
}

int KivelReportDocument(const IQAResults* results, int quality, int threshold, const char* ocrLine,
                        const char* ocrConfidences, const char* micrLine, const char* finalLine) {
  const IQAResults none{};
  const std::int32_t* R = (results ? results : &none)->slot;
  const Confident ocr(ocrLine, ocrConfidences);
  int ocrCounted = 0, ocrLow = 0, ocrHigh = 0, ocrLowNonBlank = 0;
  for (std::size_t i = 0; i < ocr.text.size(); ++i) {
    const bool blank = ocr.text[i] == ' ';
    const char conf = ocr.digits[i];
    if (conf < '2') ++ocrLow;
    if (conf < '2' || !blank) ++ocrCounted;
    if (!blank && conf > '2') ++ocrHigh;
    if (!blank && conf <= '2') ++ocrLowNonBlank;
  }
  const int finalNonBlank = NonBlank(finalLine);
  const int finalRejects = Count(finalLine, '@');
  const int width = R[23] / 256, height = R[23] % 256;

  if (ReportToFile()) {
    std::string line = "D";
    const int values[19] = {finalNonBlank, finalRejects, ocrCounted, ocrLow, width, height, R[24],
                            quality, threshold, R[11], R[20], R[10], R[25], R[4], R[5], R[6], R[7],
                            R[1], R[31]};
    for (const int v : values) line += std::to_string(v) + "|";
    const bool texts = (funcGetParam(kParamRemoteMonitorLog) & 2) != 0;
    for (const char* t : {micrLine, ocrLine, ocrConfidences, finalLine}) {
      if (texts && t) line += t;
      line += "|";
    }
    funcWriteInfoFile(line.c_str());
  }
  if (!g_loaded) return 0;

  auto num = [](long long v) { return std::to_string(v); };
  funcKivelBeginDocument();
  const char* s = "MICRReadsStatics";
  WriteData(s, "NumberOfScannerMICRRejectCharacter", num(finalRejects));
  WriteData(s, "NumberOfCodelineCharacterReturned", num(finalNonBlank));
  WriteData(s, "NumberOfHollinMICRRejectCharacter", num(Count(micrLine, '@')));
  WriteData(s, "NumberOfMisreadSuspects", "0");
  s = "OEMDocInfo";
  WriteData(s, "MicrResultStatus", num(R[9]));
  WriteData(s, "NumMicrCharsHighConfidence", num(finalNonBlank - finalRejects));
  WriteData(s, "NumOcrCharsHighConfidence", num(ocrHigh));
  WriteData(s, "NumOcrCharsLowConfidence", num(ocrLowNonBlank));
  WriteData(s, "ImageDpi", num(R[24]));
  WriteData(s, "TotalImageQuality", num(quality));
  WriteData(s, "ImageThresholdUsed", num(threshold));

  s = "IQAStaticFront";
  long long q = quality;
  WriteData(s, "ImageHeight", num(height));
  WriteData(s, "ImageWidth", num(width));
  WriteData(s, "UnderSizeImage", height > 9 ? "2" : "1");
  WriteData(s, "OverSizeImage", "2");
  if (R[11] != 0) {
    WriteData(s, "CompressedImageSize", num(R[11]));
    if (R[11] >= 1024) {
      WriteData(s, "BelowMinimumCompressedImageSize", "2");
    } else {
      WriteData(s, "BelowMinimumCompressedImageSize", "1");
      q += 256;
    }
    if (R[11] < 65537) {
      WriteData(s, "AboveMaximumCompressedImageSize", "2");
    } else {
      WriteData(s, "AboveMaximumCompressedImageSize", "1");
      q += 256;
    }
  } else {
    WriteData(s, "BelowMinimumCompressedImageSize", "0");
    WriteData(s, "AboveMaximumCompressedImageSize", "0");
  }
  WriteData(s, "FrontRearImageMismatch", "2");
  if ((funcGetParam(kParamIqaTests) & 0x200000) == 0)
    WriteData(s, "HorizontalStreaks", "0");
  else
    WriteData(s, "HorizontalStreaks", R[20] != 0 ? "1" : "2");
  WriteData(s, "ImageTooDark", R[10] > funcGetParam(kParamMaxRawDensity) ? "1" : "2");
  if (R[10] < 3) {
    WriteData(s, "ImageTooLight", "1");
    q += 256;
  } else {
    WriteData(s, "ImageTooLight", "2");
  }
  WriteData(s, "PercentageBlackPixels", num(R[10]));
  WriteData(s, "FramingError", "2");
  if (R[25] != 0) {
    WriteData(s, "ExcessiveDocumentSkew", "1");
    WriteData(s, "ExcessiveDocumentSkewAngle", num(R[25]));
  } else {
    WriteData(s, "ExcessiveDocumentSkew", "2");
  }
  WriteData(s, "TornAndFoldedDocumentEdges", "0");
  const int maxCorner = funcGetParam(kParamMaxBentCorner);
  const int corners[4] = {R[4], R[5], R[6], R[7]};
  if (std::any_of(corners, corners + 4, [&](int c) { return c > maxCorner; })) {
    WriteData(s, "TornAndFoldedDocumentCorners", "1");
    if (R[24] > 0) {
      const char* names[4] = {"TL", "TR", "BL", "BR"};
      for (int i = 0; i < 4; ++i) {
        const long long v = (static_cast<long long>(corners[i]) * 7 + R[24] / 2) / R[24];
        WriteData(s, (std::string("TornAndFoldedDocumentCornersWidth") + names[i]).c_str(), num(v));
        WriteData(s, (std::string("TornAndFoldedDocumentCornersHeight") + names[i]).c_str(), num(v));
      }
    }
  } else {
    WriteData(s, "TornAndFoldedDocumentCorners", "2");
  }
  if (R[1] > funcGetParam(kParamMaxSpeckles)) {
    WriteData(s, "ExcessiveSpotNoise", "1");
    WriteData(s, "ExcessiveSpotNoiseNormalizedSpotNoise", num(R[1]));
  } else {
    WriteData(s, "ExcessiveSpotNoise", "2");
  }
  if (q < 200) {
    WriteData(s, "DocWithDefects", "0");
  } else {
    WriteData(s, "DocWithDefects", "1");
    const int largest = std::max({0, R[4], R[5], R[6], R[7]});
    char details[256];
    std::snprintf(details, sizeof details, "%dx%dx%dQ%lldT%dC%dS%xD%dS%dB%dS%dM%d", width, height, R[24], q,
                  threshold, R[11], static_cast<unsigned>(R[20]), R[10], R[25], largest, R[1], finalRejects);
    WriteData("ExtendedInfo", "BeginExtendedInfo", "");
    WriteData("ExtendedInfo", "ExtendedDetails", details);
    WriteData("ExtendedInfo", "Number1", "100");
    funcTraceDetail("KIVEL LINE");
    funcTraceDetail("%s", details);
  }
  funcKivelEndDocument();
  return 0;
}
