// The RK400 back end's table: the family's operations as the entry points
// and the parameter store reach them.
#include "devices/rk400/rk400_backend.h"

#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/scanner_models.h"
#include "core/state.h"
#include "core/status.h"
#include "core/status_codes.h"
#include "devices/rk400/rk400_cfg_file.h"
#include "devices/rk400/rk400_config.h"
#include "devices/rk400/rk400_controls.h"
#include "devices/rk400/rk400_identify.h"
#include "devices/rk400/rk400_print.h"
#include "devices/rk400/rk400_scan.h"
#include "devices/rk400/rk4dll.h"
#include "imaging/devmem.h"

namespace {

int LoadConfiguration(const char*) { return funcRK400LoadIniConfig(); }

int ReadIdentity(char* serial, int* counterA, int* counterB) {
  if (counterA != nullptr) *counterA = 0;
  if (counterB != nullptr) *counterB = 0;
  return funcGetScannerSerialNumber(serial);
}

int Release() { return funcUnLoadRK4DLL(3); }

// The status check, while the device library is bound.
int Status() { return funcRK4DLLLoaded() ? funcRK400StatusCheck() : kStatusQuorNotInitialised; }
// A scanner without one: the family is unknown to QuorStatus.
int NoStatus() { return kStatusQuorNotInitialised; }

// The family scans gray or black and white as the call asks; black and
// white cannot be had at 100 dpi.
int PrepareScan(int blackAndWhite, int grayLevels, bool* changed) {
  int result = 0;
  if (blackAndWhite != 0) {
    if (funcGetParam(kParamResolution) == 0) result = kStatusBadParameter;
    if (funcQUORGetParam(kParamBlackWhite) != 0 && result >= 0) *changed |= funcBringParam(kParamBlackWhite, 0, &result);
  } else {
    *changed |= funcBringParam(kParamBlackWhite, 1, &result);
    *changed |= funcBringParam(kParamGray256, grayLevels, &result);
  }
  return result;
}

// The image-format code of the call, and the configuration reloaded into
// the device when anything changed or a reload is pending.
int FinishScanSetup(bool changed, int result, int format, int memory, int blackAndWhite, int grayLevels) {
  const short code = funcImageFormatCode(format, memory, blackAndWhite, grayLevels, funcGetParam(kParamRotate));
  if (code != funcGetParam(kParamImageFormat)) changed |= funcBringParam(kParamImageFormat, code, &result);
  if (changed || g_bConfigReloadPending) {
    g_bConfigReloadPending = false;
    const int r = funcRK400LoadConfig();
    if (r < 0) return r;
  }
  return result;
}

// The device writes a side's whole file image before it is known how
// large it is: a buffer with a known room is grown to the device's
// largest image where it can be, and the device is told the room the
// sides have.
std::size_t MemoryRoom(ScanImageBuffer* side, std::size_t room) {
  if (side == nullptr || side->image == nullptr || side->capacity == 0) return room;
  funcScanBufferRoom(side, kDeviceMemoryImageBytes);
  return room == 0 || side->capacity < room ? side->capacity : room;
}

RawImage* Image(const ScanImageBuffer* side) { return side != nullptr ? side->image : nullptr; }

int Scan(const ScanRequest& q, ScanOutcome& o) {
  const std::size_t room = q.memory ? MemoryRoom(q.rear, MemoryRoom(q.front, 0)) : 0;
  return funcRK400ScanOne(q.job, &o.frontSize, &o.rearSize, o.codeLine, &o.length, q.frontFile, q.rearFile,
                          Image(q.front), Image(q.rear), q.memory ? 1 : 0, q.format, room);
}

int ClearDocument() { return 0; }

// The scanners other than the RK400 family select no pocket and take no
// firmware through the library.
int NoPocket(int) { return 1; }
int NoFirmware(const char*) { return 0; }

int SerialNumber(char* serial, int* counterA, int* counterB) {
  if (!funcRK4DLLLoaded()) return kStatusScannerMissing;
  const int r = funcGetScannerSerialNumber(serial);
  if (r != 0) return r;
  return funcRK400ReadRunInfo(counterB, counterA);
}

// The device's own files (0), and its memory images written as Group 4
// TIFF (1), BMP (3) or JPEG (4). The RK400 family delivers the gray image
// a gray call asks for and has no black-and-white image to make a Group 4
// file of: the gray calls leave that format out.
constexpr unsigned kRK400FileFormats = 0x1Bu;
constexpr unsigned kRK400GrayFileFormats = kRK400FileFormats & ~(1u << 1);

}  // namespace

short funcImageFormatCode(int format, int memory, int blackAndWhite, int grayLevels, int rotate) {
  if (blackAndWhite != 0) return static_cast<short>(rotate + 3);
  if (grayLevels != 0) return static_cast<short>(rotate + 1);
  return static_cast<short>(format == 3 && memory == 0 ? rotate + 1 : rotate + 3);
}

namespace {

constexpr ScannerBackEnd kRK400Table = {
    .name = "RK400",
    .deviceFormsImage = true,
    .fileFormats = kRK400FileFormats,
    .grayFileFormats = kRK400GrayFileFormats,
    .memoryImageBytes = kDeviceMemoryImageBytes,
    .colourMemoryImageBytes = kDeviceMemoryImageBytes,
    .deviceReadsCodeLine = true,
    .regenerateConfiguration = nullptr,
    .holdRegeneration = nullptr,
    .applySettingNow = nullptr,
    .writeConfigurationKey = funcRK400WriteKey,
    .configurationPending = nullptr,
    .convertStatus = funcRK4ConvertStatus,
    // The family's scanners have no model number: ScannerModel, which only
    // the RK200 identification sets, keeps 200 with them, and the per-model
    // rules treat them as model 200, which has none of the traits.
    .modelHas = nullptr,
    .disableScanning = nullptr,
    .documentStatus = Status,
    .micrMethodChanged = nullptr,
    .loadConfiguration = LoadConfiguration,
    .readIdentity = ReadIdentity,
    .disconnect = nullptr,
    .endSession = funcRK400CloseScanSession,
    .unloadLibraries = Release,
    .status = Status,
    .prepareScan = PrepareScan,
    .finishScanSetup = FinishScanSetup,
    .scan = Scan,
    .eject = funcRK400Eject,
    .clearDocument = ClearDocument,
    .setPocket = funcRK400SetPocket,
    .downloadFirmware = funcRK400DownloadFirmware,
    .runInfo = funcRK400ReadRunInfo,
    .scannerInfo = funcRK400GetScannerInfo,
    .serialNumber = SerialNumber,
    .setPrint = funcRK400SetPrintData,
    .clearPrint = funcRK400ClearPrint,
    .setLoadFont = funcRK400SetLoadFont,
    .setSorter = funcSetSorterParams,
};

// A ZE30 or an RK200-family scanner answering on SCSI: driven through the
// RK400 device library, which speaks its codes, but scanned as it is set
// up, with no pocket selection, no firmware download and the code line
// left to the "MICR Method" the settings give.
constexpr ScannerBackEnd OtherScannerOnSCSI(ScannerBackEnd b) {
  b.name = "RK400 library";
  b.grayFileFormats = b.fileFormats;
  b.deviceReadsCodeLine = false;
  b.prepareScan = nullptr;
  b.setPocket = NoPocket;
  b.downloadFirmware = NoFirmware;
  return b;
}

// The Q1000 and Q1500: as the scanners above, with no status check
// (QuorStatus -124, parameter 169 -605) and device codes the library does
// not map (-211).
constexpr ScannerBackEnd Q1000(ScannerBackEnd b) {
  b = OtherScannerOnSCSI(b);
  b.name = "Q1000";
  b.convertStatus = nullptr;
  b.documentStatus = nullptr;
  b.status = NoStatus;
  return b;
}

}  // namespace

const ScannerBackEnd kRK400BackEnd = kRK400Table;
const ScannerBackEnd kSCSIScannerBackEnd = OtherScannerOnSCSI(kRK400Table);
const ScannerBackEnd kQ1000BackEnd = Q1000(kRK400Table);

const ScannerBackEnd* funcRK400BackEndFor(int scannerType) {
  if (funcIsRK400Type(scannerType)) return &kRK400BackEnd;
  if (scannerType == kTypeQ1000 || scannerType == kTypeQ1500) return &kQ1000BackEnd;
  return &kSCSIScannerBackEnd;
}

void funcResetRK400BackEnd() {
  funcResetRK400CfgNames();
  funcResetRK400Scan();
  funcResetInkJetPrint();
}
