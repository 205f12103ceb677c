// The selected back end, and the table that answers while no scanner is
// connected: the answers the calls give without a device.
#include "core/backend.h"

#include "core/state.h"
#include "core/status_codes.h"

namespace {

// Without a device library bound, a device call reports it as missing.
int NoScanner() { return kStatusScannerMissing; }

int Status() { return kStatusQuorNotInitialised; }
int Eject(int, int) { return kStatusEjectFailed; }
int Clear() { return 0; }
int Pocket(int) { return 1; }
int Firmware(const char*) { return 0; }
// No device library is bound: the counters' read fails as a device code
// no map holds does (-211). It is not a device code to convert.
int RunInfo(int*, int*) { return kStatusScsiCommunication; }
int Info(unsigned char*, unsigned char*, char*, char*, char*, int) { return NoScanner(); }
int Serial(char*, int*, int*) { return NoScanner(); }
int Identity(char* serial, int*, int*) {
  if (serial != nullptr) serial[0] = '\0';
  return NoScanner();
}

const ScannerBackEnd kNoScanner = {
    .name = "none",
    .deviceFormsImage = false,
    .fileFormats = 0u,
    .grayFileFormats = 0u,
    .memoryImageBytes = 0,
    .colourMemoryImageBytes = 0,
    .deviceReadsCodeLine = false,
    .regenerateConfiguration = nullptr,
    .holdRegeneration = nullptr,
    .applySettingNow = nullptr,
    .writeConfigurationKey = nullptr,
    .configurationPending = nullptr,
    .convertStatus = nullptr,
    .modelHas = nullptr,
    .disableScanning = nullptr,
    .documentStatus = nullptr,
    .micrMethodChanged = nullptr,
    .loadConfiguration = nullptr,
    .readIdentity = Identity,
    .disconnect = nullptr,
    .endSession = nullptr,
    .unloadLibraries = nullptr,
    .status = Status,
    .prepareScan = nullptr,
    .finishScanSetup = nullptr,
    .scan = nullptr,
    .eject = Eject,
    .clearDocument = Clear,
    .setPocket = Pocket,
    .downloadFirmware = Firmware,
    .runInfo = RunInfo,
    .scannerInfo = Info,
    .serialNumber = Serial,
    .setPrint = nullptr,
    .clearPrint = nullptr,
    .setLoadFont = nullptr,
    .setSorter = nullptr,
};

const ScannerBackEnd* g_backEnd = &kNoScanner;

}  // namespace

bool funcScanBufferRoom(ScanImageBuffer* buffer, std::size_t bytes) {
  if (buffer == nullptr || buffer->image == nullptr) return false;
  if (buffer->capacity == 0 || bytes <= buffer->capacity) return true;
  return buffer->grow != nullptr && buffer->grow(*buffer, bytes) && buffer->image != nullptr &&
         bytes <= buffer->capacity;
}

void funcSelectBackEnd(const ScannerBackEnd* backEnd) { g_backEnd = backEnd != nullptr ? backEnd : &kNoScanner; }

const ScannerBackEnd& funcBackEnd() { return *g_backEnd; }

bool funcBackEndSelected() { return g_backEnd != &kNoScanner; }

const ScannerBackEnd& funcNoScannerBackEnd() { return kNoScanner; }

bool funcModelHas(int model, ScannerTrait trait) {
  return g_backEnd->modelHas != nullptr && g_backEnd->modelHas(model, trait);
}

bool funcScannerHas(ScannerTrait trait) { return funcModelHas(g_iScannerModel, trait); }
