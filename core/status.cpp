// Status codes and the device-error maps.
#include "core/status.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/apilog.h"
#include "core/backend.h"
#include "core/status_codes.h"

namespace {

// StatusTextTable: the library's own codes in table order, then the
// closing row and the end row. Several codes share a text.
const StatusTextRow kStatusText[] = {
    {-1, 10, "General Quor Error"},
    {-2, 10, "No SCSI Scanner Device"},
    {-3, 10, "Old SCSI Kivel Manager"},
    {-4, 10, "SCSI Kivel Illegal Mode"},
    {-5, 10, "No SCSI Kivel Manager"},
    {-100, 10, "Error Initializing Scanner"},
    {-101, 10, "Error Bad Job"},
    {-102, 10, "Error Bad Parameter"},
    {-103, 10, "Error Bad File Name"},
    {-104, 10, "Error Unsupported Image Type -- Incompatiable DPI and Image Format"},
    {-105, 10, "Error Opening File"},
    {-106, 10, "Error Allocating Memory"},
    {-107, 10, "Error Reading/Writing File"},
    {-108, 10, "Invalid Window Specification"},
    {-109, 10, "Error Opening Window"},
    {-110, 10, "Error Creating Window"},
    {-111, 10, "Error Closing Window"},
    {-112, 10, "Error Displaying Image"},
    {-113, 10, "Error Deallocating Memory"},
    {-120, 10, "Error Opening BMP File"},
    {-122, 10, "Error String Too Long"},
    {-123, 10, "Error RK400 Not Initialized"},
    {-124, 10, "Error QUOR Not Initialized"},
    {-125, 10, "Error Scanner Missing"},
    {-126, 10, "Error No ZRN Scanner"},
    {-202, 10, "Error during SCSI communication"},
    {-203, 10, "Error during SCSI communication"},
    {-204, 10, "Error during SCSI communication"},
    {-205, 10, "Error during SCSI communication"},
    {-206, 10, "Error during SCSI communication"},
    {-207, 10, "Error during SCSI communication"},
    {-208, 10, "Error during SCSI communication"},
    {-209, 10, "Error during SCSI communication"},
    {-210, 10, "Error End of Job"},
    {-211, 10, "Error during SCSI communication"},
    {-212, 1, "Please Load More Documents -- Input Feeder is Empty"},
    {-213, 10, "Error General Communication"},
    {-214, 10, "Error Configuration File is missing"},
    {-215, 10, "Error Document Still In Paper Track"},
    {-216, 3, "Error Feeding Current Document"},
    {-217, 5, "Error Double Feed Detected"},
    {-218, 10, "Error Temporary File Creation"},
    {-219, 10, "Error Please Reset Scanner"},
    {-220, 5, "Error Document Jam"},
    {-222, 10, "Error Disk Read/Write"},
    {-223, 10, "Error Memory Allocation"},
    {-224, 10, "Error Memory Not Available"},
    {-227, 5, "Error MICR Parsing Error"},
    {-230, 10, "Error GrayScale Image Format Not Support to Current File"},
    {-231, 10, "Error Rotating Image"},
    {-232, 10, "Error Compression or File Creation"},
    {-233, 10, "Error Disk Read/Write"},
    {-234, 10, "Error Rotating Image"},
    {-235, 5, "Error Document Scanned With The Previous Job"},
    {-315, 10, "Error MICR Tag Not Found"},
    {-316, 10, "Error Operation on Non-Tiff Image Not Supported"},
    {-317, 10, "Error Setting MICR Tag In Tiff File"},
    {-318, 10, "Error Copying File to Itself"},
    {-319, 10, "Error Setting MICR Tag In Tiff File"},
    {-517, 10, "Error SCSI Command Failure"},
    {-521, 10, "Error MICR Read"},
    {-523, 10, "Error No Print Head"},
    {-525, 10, "Error Bad MICR"},
    {-526, 10, "Error Clearing Printer"},
    {-527, 10, "Error Loading Printer"},
    {-551, 10, "Error MICR Time Out"},
    {-552, 10, "Error Bad Parameter"},
    {-553, 10, "Error No Ink Jet Printer Head"},
    {-554, 10, "Error 100x100 DPI Scanning is Not Supported in B/W Mode"},
    {-555, 10, "Error Bits per pixel Invalid"},
    {-556, 10, "Error Lines exceeds 3600"},
    {-600, 10, "Error Opening Font File"},
    {-601, 10, "Error Reading Font File"},
    {-602, 10, "Error Pocket Selection Timeout"},
    {-603, 10, "Error Writing Flash Memory"},
    {-604, 10, "Error Host Sort Timeout"},
    {-605, 10, "Error Unsupported Function"},
    {-606, 10, "Error Config Creation Problem"},
    {-607, 10, "Error Document Too Long"},
    {-609, 10, "Error Format Error"},
    {-610, 10, "Error No Data Available"},
    {-611, 10, "Error Unknown Calibration"},
    {-612, 10, "Error Aborted Calibration"},
    {-613, 10, "Error Feeder Stamp"},
    {-614, 10, "Error Posting Message"},
    {-615, 10, "Error Generic Type Error"},
    {-616, 10, "Error Device Not Valid"},
    {-617, 10, "Error No USB Port Available"},
    {-618, 10, "Error No Open Device"},
    {-619, 10, "Error No Connection"},
    {-620, 10, "Error Too Many Callback Functions"},
    {0, 10, "Error Unknown Error"},
    {0, 0, ""},
};
constexpr int kStatusCodes = 91;
static_assert(sizeof(kStatusText) / sizeof(kStatusText[0]) == kStatusCodes + 2);

struct StatusPair {
  int device;
  int status;
};

// RK2StatusMap: the RK200 device-library errors; ended by the pair whose
// status is -1.
const StatusPair kRK2StatusMap[] = {
    {-1, -615},   {-2, -616},   {-3, -617},   {-4, -618},   {-5, -619},
    {1, -620},    {2, -621},    {5, -622},    {6, -623},    {8, -624},
    {12, -625},   {13, -626},   {20, -627},   {21, -628},   {22, -629},
    {24, -630},   {29, -631},   {30, -632},   {31, -633},   {87, -634},
    {1114, -635}, {1117, -636}, {1154, -637}, {1157, -638}, {1164, -639},
    {1167, -640}, {1247, -641}, {1248, -642},
    {0, -1},
};
static_assert(sizeof(kRK2StatusMap) / sizeof(kRK2StatusMap[0]) == 28 + 1);

// RK4StatusMap: the RK400 device-library result codes; ended by {-1, -1}.
const StatusPair kRK4StatusMap[] = {
    {62000, -212}, {62001, -217}, {62002, -216}, {62003, -521}, {62004, -219},
    {62005, -215}, {62006, -522}, {62007, -550}, {62008, -551}, {62009, -521},
    {62010, -613}, {62020, -125},
    {62021, -523}, {62022, -223}, {62023, -224}, {62024, -524}, {62025, -105},
    {62026, -606}, {62027, -102}, {62028, -607}, {62029, -601}, {62030, -609},
    {62031, -610}, {62040, -611},
    {62041, -612}, {62042, -518}, {62043, -519}, {62044, -520}, {62100, -548},
    {62101, -203}, {62102, -543}, {62103, -545}, {62104, -516}, {62105, -546},
    {62106, -547}, {62107, -544},
    {62108, -205}, {62109, -542}, {62110, -541}, {62111, -540}, {62112, -529},
    {62113, -528}, {62114, -527}, {62115, -526}, {62116, -207}, {62117, -517},
    {62118, -206}, {62119, -602},
    {-1, -1},
};
static_assert(sizeof(kRK4StatusMap) / sizeof(kRK4StatusMap[0]) == 48 + 1);
constexpr int kRK4SearchLimit = 100;

constexpr int kRK2NotMapped = kStatusGeneralCommunication;
constexpr int kRK4NotMapped = kStatusScsiCommunication;

// Texts for the codes the library returns that have no row in the table
// above; the failure reports keep "Unknown Error" for them.
struct OwnText {
  int code;
  const char* text;
};
const OwnText kOwnText[] = {
    {kStatusAlreadyInitialised, "Error Library Already Initialized"},
    {kStatusRawBmpMemory, "Error Allocating Memory for BMP File"},
    {kStatusEjectFailed, "Error Ejecting Document"},
    {kStatusClearErrorsFailed, "Error Clearing Scanner Errors"},
    {kStatusNoIniFile, "Error Rivuzada.ini Not Found"},
    {kStatusNoConfigFile, "Error Device Configuration File Cannot Be Opened"},
    {kStatusConfigFileInUse, "Error Device Configuration File In Use By Another Program"},
    {kStatusTooManyCallBacks, "Error All Ten Application Callbacks In Use"},
    {kStatusDocumentInTransport, "Error Document In Transport"},
    {kStatusNoDeviceLibrary, "Error RK400 Device Library Not Loaded"},
    {kStatusDeviceCondition, "Error Scanner Reports a Device Condition"},
    {kStatusEndorsementType, "Error Endorsement for Unknown Scanner Type"},
    {kStatusEndorsementMemory, "Error Endorsement Bitmap Not Available"},
    {kStatusEndorsementTurnMemory, "Error Turning Endorsement Bitmap"},
    {kStatusEndorsementNotWritten, "Error Writing Endorsement Bitmap"},
    {kStatusEndorsementNoBitmap, "Error Drawing Endorsement Text"},
    {kStatusStatisticsOpen, "Error Opening Statistics File"},
    {kStatusStatisticsShortRead, "Error Reading Statistics File"},
    {kStatusStatisticsShortWrite, "Error Writing Statistics File"},
};

// The statuses that only the device-error maps produce, named after the
// device's own number.
std::vector<std::pair<int, std::string>> MapTexts() {
  std::vector<std::pair<int, std::string>> out;
  auto add = [&out](int status, const char* family, int device) {
    if (funcFindStatusRow(status) != nullptr) return;
    for (const OwnText& t : kOwnText)
      if (t.code == status) return;
    for (const auto& [code, text] : out)
      if (code == status) return;
    char text[64];
    std::snprintf(text, sizeof text, "Error %s Device Error %d", family, device);
    out.emplace_back(status, text);
  };
  for (const StatusPair* p = kRK2StatusMap; p->status != -1; ++p) add(p->status, "RK200", p->device);
  for (const StatusPair* p = kRK4StatusMap; p->device != -1; ++p) add(p->status, "RK400", p->device);
  return out;
}

}  // namespace

int funcRK4ConvertStatus(int deviceCode) {
  for (int i = 0; i < kRK4SearchLimit; ++i) {
    const StatusPair& p = kRK4StatusMap[i];
    if (p.device == -1 && p.status == -1) break;
    if (p.device == deviceCode) return p.status;
  }
  return kRK4NotMapped;
}

int funcRK2ConvertYDStatus(int deviceError) {
  for (const StatusPair* p = kRK2StatusMap; p->status != -1; ++p) {
    if (p->device == deviceError) {
      funcTrace("funcRK2ConvertYDStatus#0: iStatus = %d, iReturn = %d", deviceError, p->status);
      return p->status;
    }
  }
  funcTrace("funcRK2ConvertYDStatus#1: iStatus = %d, iReturn = %d", deviceError, kRK2NotMapped);
  return kRK2NotMapped;
}

int funcConvertStatus(int deviceCode) {
  const ScannerBackEnd& backEnd = funcBackEnd();
  return backEnd.convertStatus != nullptr ? backEnd.convertStatus(deviceCode) : kRK4NotMapped;
}

const StatusTextRow* funcFindStatusRow(int status) {
  for (int i = 0; i < kStatusCodes; ++i)
    if (kStatusText[i].code == status) return &kStatusText[i];
  return nullptr;
}

const char* funcStatusText(int status) {
  const StatusTextRow* row = funcFindStatusRow(status);
  return row ? row->text : "Unknown Error";
}

const char* funcStatusDescription(int status) {
  if (status >= 0) return "Success";
  if (const StatusTextRow* row = funcFindStatusRow(status)) return row->text;
  for (const OwnText& t : kOwnText)
    if (t.code == status) return t.text;
  static const std::vector<std::pair<int, std::string>> fromMaps = MapTexts();
  for (const auto& [code, text] : fromMaps)
    if (code == status) return text.c_str();
  return "Unknown Error";
}

int funcStatusSeverity(int status) {
  const StatusTextRow* row = funcFindStatusRow(status);
  return row ? row->severity : 10;
}
