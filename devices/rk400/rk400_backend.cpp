// The RK400 back end's table: the family's operations as the entry points
// and the parameter store reach them.
#include "devices/rk400/rk400_backend.h"

#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/scanner_models.h"
#include "core/state.h"
#include "core/status_codes.h"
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

// The RK400 family, and a ZE30 or an RK200-family scanner that answered
// on SCSI, report their status; the Q1000 and Q1500 know none.
int Status() {
  if (!funcRK4DLLLoaded() || g_iScannerType == kTypeQ1000 || g_iScannerType == kTypeQ1500)
    return kStatusQuorNotInitialised;
  return funcRK400StatusCheck();
}

// Parameter 169: the status check, where the scanner has one.
int DocumentStatus() {
  if (g_iScannerType == kTypeQ1000 || g_iScannerType == kTypeQ1500) return kStatusUnsupported;
  return Status();
}

// Types from 300 up scan gray or black and white as the call asks; black
// and white cannot be had at 100 dpi on the RK400 family.
int PrepareScan(int blackAndWhite, int grayLevels, bool* changed) {
  if (g_iScannerType < kTypeRK300) return 0;
  int result = 0;
  if (blackAndWhite != 0) {
    if (funcGetParam(kParamResolution) == 0 && funcIsRK400Type(g_iScannerType)) result = kStatusBadParameter;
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

int SerialNumber(char* serial, int* counterA, int* counterB) {
  if (!funcRK4DLLLoaded()) return kStatusScannerMissing;
  const int r = funcGetScannerSerialNumber(serial);
  if (r != 0) return r;
  return funcRK400ReadRunInfo(counterB, counterA);
}

// The device's own files (0), and its memory images written as Group 4
// TIFF (1), BMP (3) or JPEG (4).
constexpr unsigned kRK400FileFormats = 0x1Bu;

}  // namespace

short funcImageFormatCode(int format, int memory, int blackAndWhite, int grayLevels, int rotate) {
  if (blackAndWhite != 0) return static_cast<short>(rotate + 3);
  if (grayLevels != 0) return static_cast<short>(rotate + 1);
  return static_cast<short>(format == 3 && memory == 0 ? rotate + 1 : rotate + 3);
}

const ScannerBackEnd kRK400BackEnd = {
    .name = "RK400",
    .deviceFormsImage = true,
    .fileFormats = kRK400FileFormats,
    .configChanged = nullptr,
    .deviceSetting = nullptr,
    .disableScanning = nullptr,
    .documentStatus = DocumentStatus,
    .restart = nullptr,
    .loadConfiguration = LoadConfiguration,
    .readIdentity = ReadIdentity,
    .disconnect = nullptr,
    .closeScan = funcRK400CloseScanSession,
    .release = Release,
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

void funcResetRK400BackEnd() {
  funcResetRK400Scan();
  funcResetInkJetPrint();
}
