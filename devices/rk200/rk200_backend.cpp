// The RK200 back end's table: the family's operations as the entry points
// and the parameter store reach them.
#include "devices/rk200/rk200_backend.h"

#include "core/param_calls.h"
#include "core/param_ids.h"
#include "core/param_store.h"
#include "core/scanner_models.h"
#include "core/state.h"
#include "core/status.h"
#include "core/status_codes.h"
#include "devices/rk200/rk200_callbacks.h"
#include "devices/rk200/rk200_capture.h"
#include "devices/rk200/rk200_config.h"
#include "devices/rk200/rk200_connect.h"
#include "devices/rk200/rk200_controls.h"
#include "devices/rk200/rk200_identify.h"
#include "devices/rk200/rk200_models.h"
#include "devices/rk200/rk200_print.h"
#include "devices/rk200/rk200_scanning.h"
#include "devices/rk200/rk200_session.h"
#include "devices/rk200/rk200_status.h"
#include "devices/rk400/rk400_cfg_file.h"

namespace {

// The configuration is regenerated into the RK400 configuration file once
// the ini read has loaded it, and the MICR settings the device takes at
// once are noted there.
int Regenerate() { return funcRK200RegeneratesOnChange() ? funcMRVWriteIniFileRK200(funcRK400CfgFile()) : 0; }
int ApplyNow(int id, int value) { return funcRK200SetMICRParam(funcRK400CfgFile(), id, value); }

// "MICR Method" decides which code-line event the connection registers.
void MICRMethodChanged() { funcRK200Restart(); }

void Disconnect() {
  if (funcRK200Connected()) funcRK200Exit();
}

int Status() { return funcRK200Connected() ? funcRK200Status() : kStatusQuorNotInitialised; }

// The device scans with its configuration: a changed one is written now
// and loaded by the scan, which first stops the device from taking the
// next document with the settings it has.
int FinishScanSetup(bool changed, int result, int, int, int, int) {
  if (changed) {
    funcWriteRK200ConfigFile(funcRK400CfgFile());
    g_bConfigReloadPending = true;
  }
  return result;
}

int Scan(const ScanRequest& q, ScanOutcome& o) {
  return funcGetImage(q.job, q.frontFile, q.rearFile, q.front, q.rear, &o.frontSize, &o.rearSize, o.codeLine,
                      &o.length, q.format);
}

// The family's eject takes one value, the first of the call's two (the
// pocket of QUOREjectDocument, 0; the mode of QUOREjectDocumentEx).
int Eject(int mode, int) {
  funcRK200Eject(mode);
  return 0;
}

// The clear-document run exists on the models with a track to clear, the
// RK230 series.
int ClearDocument() {
  if (funcRK200ModelIn(g_iScannerModel, kRK230Series)) return funcRK200ClearDocument();
  return 0;
}

int SetPocket(int pocket) { return g_iScannerModel == kModelRK440 ? funcZRNSetPocket(pocket) : 1; }

int DownloadFirmware(const char* file) {
  const int r = funcRK200DownloadFirmware(file);
  return r < 0 ? r : 1;
}

// The counters come with the identification texts.
int RunInfo(int* runTime, int* documents) {
  char serial[256];
  int docs = 0, run = 0;
  RK200GetScannerSerialNumber(serial, &docs, &run);
  if (runTime != nullptr) *runTime = run;
  if (documents != nullptr) *documents = docs;
  return 0;
}

// The family the information call names: 200, or 30 for the ZE30.
int ScannerInfo(unsigned char* adapter, unsigned char* target, char* vendor, char* product, char* release,
                int showBox) {
  RK200GetScannerInfo(adapter, target, vendor, product, release, showBox);
  return kTypeRK200;
}

int ZE30ScannerInfo(unsigned char* adapter, unsigned char* target, char* vendor, char* product, char* release,
                    int showBox) {
  RK200GetScannerInfo(adapter, target, vendor, product, release, showBox);
  return kTypeZE30;
}

// A scanner of no known model has no serial call to answer.
int SerialNumber(char* serial, int* counterA, int* counterB) {
  if (g_iIdentifiedScannerType != kTypeRK200) return kStatusUnsupported;
  return RK200GetScannerSerialNumber(serial, counterA, counterB);
}

int SetPrint(int kind, int position, const char* text, bool) {
  switch (kind) {
    case kPrintText: return funcRK200PrintText(text, position, 0);
    case kPrintLogo: return funcRK200PrintLogo(text, position, 0);
    default: return 1;   // no printer font on this family
  }
}

int ClearPrint(int a, int) { return funcRK200PrintText(nullptr, a, 0); }

// Type 200 sets its sorter through its pockets; the ZE30 keeps the
// sorter's settings in the store, as the RK400 family does.
int SetSorter(int, const char*, const char*) { return 0; }

// The captured bitmap's writers: Group 4 TIFF (0, 1), BMP (3) and the
// codec's JPEG, GIF, PCX and progressive JPEG (4 to 9).
constexpr unsigned kRK200FileFormats = 0x3FBu;

constexpr ScannerBackEnd kRK200Table = {
    .name = "RK200",
    .deviceFormsImage = false,
    .fileFormats = kRK200FileFormats,
    .grayFileFormats = kRK200FileFormats,
    .memoryImageBytes = kRK200MemoryImageBytes,
    .colourMemoryImageBytes = kRK200ColourMemoryImageBytes,
    .deviceReadsCodeLine = false,
    .regenerateConfiguration = Regenerate,
    .holdRegeneration = funcRK200HoldRegeneration,
    .applySettingNow = ApplyNow,
    // The texts go into the RK400 configuration file as keys while the
    // library starts, before the RK200 configuration is regenerated whole.
    .writeConfigurationKey = funcRK400WriteKey,
    .configurationPending = nullptr,
    .convertStatus = funcRK2ConvertYDStatus,
    .modelHas = funcRK200ModelHas,
    .disableScanning = funcRK200Disable,
    .documentStatus = funcRK200StatusCheck,
    .micrMethodChanged = MICRMethodChanged,
    .loadConfiguration = funcRK200LoadIniConfig,
    .readIdentity = RK200GetScannerSerialNumber,
    .disconnect = Disconnect,
    .endSession = nullptr,
    .unloadLibraries = nullptr,
    .status = Status,
    .prepareScan = nullptr,
    .finishScanSetup = FinishScanSetup,
    .scan = Scan,
    .eject = Eject,
    .clearDocument = ClearDocument,
    .setPocket = SetPocket,
    .downloadFirmware = DownloadFirmware,
    .runInfo = RunInfo,
    .scannerInfo = ScannerInfo,
    .serialNumber = SerialNumber,
    .setPrint = SetPrint,
    .clearPrint = ClearPrint,
    .setLoadFont = funcRK200InstallAsciiFont,
    .setSorter = SetSorter,
};

// The ZE30 over USB: the RK200 back end, with the keyed configuration
// file of the RK400 family (written key by key by the store and loaded
// before the next scan, the MICR settings among them) and the sorter's
// settings kept in the store.
constexpr ScannerBackEnd ZE30(ScannerBackEnd b) {
  b.name = "ZE30";
  b.regenerateConfiguration = nullptr;
  b.applySettingNow = nullptr;
  b.configurationPending = funcRK200HoldForReload;
  b.scannerInfo = ZE30ScannerInfo;
  b.setSorter = funcSetSorterParams;
  return b;
}

}  // namespace

const ScannerBackEnd kRK200BackEnd = kRK200Table;
const ScannerBackEnd kZE30BackEnd = ZE30(kRK200Table);

const ScannerBackEnd* funcRK200BackEndFor(int scannerType) {
  switch (scannerType) {
    case kTypeRK200: return &kRK200BackEnd;
    case kTypeZE30: return &kZE30BackEnd;
    default: return nullptr;
  }
}

void funcResetRK200BackEnd() {
  funcResetRK200Session();
  funcResetRK200Config();
  funcRK200HoldRegeneration(true);   // not loaded, as at load
  funcResetCallBacks();
  funcResetBatchPrint();
}
